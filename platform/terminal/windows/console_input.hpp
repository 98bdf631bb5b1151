// SPDX-License-Identifier: MIT
#pragma once
// Turns the Windows console's input records (ReadConsoleInputW) into the
// window service's events: keys, clicks, double clicks and the wheel.

#include <windows.h>

#include <chrono>

#include "platform/screen/click_counter.hpp"
#include "platform/screen/terminal.hpp"

namespace platform {

struct ConsoleInput {
    enum class Kind {
        Event,      // `event` holds a key or a mouse event
        Interrupt,  // Ctrl-C, which arrives as a key with processed input off
        Resize,     // the console's size changed
        Nothing,    // a key release, a bare Shift, a mouse move, focus, ...
    } kind = Kind::Nothing;
    Event event;
};

// A key record. Keys are told by their virtual-key code; a typed character
// by its UTF-16 code unit, translated to code page 437 (one that has no
// glyph there is Key::Other).
ConsoleInput DecodeConsoleKey(const KEY_EVENT_RECORD& key);

// Mouse records, with the state that a double click needs. Positions are
// given relative to the top-left cell of the virtual screen (0, 0) and come
// out from 1; presses outside the screen give nothing.
class ConsoleMouse {
  public:
    using Clock = ClickCounter::Clock;

    // row and col: the record's position less the screen's top-left cell.
    ConsoleInput decode(const MOUSE_EVENT_RECORD& mouse, int row, int col,
                        Clock::time_point now = Clock::now());

  private:
    bool left_down_ = false;  // the left button as the last record had it
    ClickCounter clicks_;
};

}  // namespace platform
