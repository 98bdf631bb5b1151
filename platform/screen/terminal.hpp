// SPDX-License-Identifier: MIT
#pragma once
// What the window service needs of a terminal: show a screen, deliver input
// events, beep. The curses terminal is the real one; the headless terminal
// serves the component tests.

#include <cstdint>

#include "platform/screen/screen.hpp"

namespace platform {

enum class Key : std::uint8_t {
    Char,  // a typed character; Event::ch holds its code page 437 byte
    Enter,
    Tab,
    BackTab,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
    Insert,
    F1,
    Escape,
    CtrlC,
    Other,  // any other key: ignored by the fields
};

enum class MouseAction : std::uint8_t { Click, DoubleClick, WheelUp, WheelDown };

struct Event {
    enum class Type : std::uint8_t { Key, Mouse } type = Type::Key;
    Key key = Key::Other;
    std::uint8_t ch = 0;
    MouseAction mouse = MouseAction::Click;
    int row = 0;  // mouse position on the virtual screen, from 1
    int col = 0;

    static Event ofKey(Key k) { return Event{Type::Key, k, 0, MouseAction::Click, 0, 0}; }
    static Event ofChar(std::uint8_t c) {
        return Event{Type::Key, Key::Char, c, MouseAction::Click, 0, 0};
    }
    static Event ofMouse(MouseAction a, int row, int col) {
        return Event{Type::Mouse, Key::Other, 0, a, row, col};
    }
};

class Terminal {
  public:
    virtual ~Terminal() = default;
    // Makes the terminal show the screen's cells and cursor. Sends only what
    // changed since the last call.
    virtual void present(const Screen& screen) = 0;
    // Blocks until the next input event. Resizes are handled inside.
    virtual Event waitEvent() = 0;
    virtual void beep() = 0;
    // Reads the input that is already there, without waiting, for work that
    // runs long between two waits (a generation): a Ctrl-C among it ends
    // the program as it does in waitEvent; every other event is kept, in
    // order, for the next waitEvent.
    virtual void checkInterrupt() {}
};

}  // namespace platform
