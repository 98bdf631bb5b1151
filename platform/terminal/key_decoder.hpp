// SPDX-License-Identifier: MIT
#pragma once
// Turns what curses reads (a character or a function-key code) into the
// window service's events.

#include <cwchar>

#include "platform/screen/terminal.hpp"

namespace platform {

struct DecodedInput {
    enum class Kind {
        Event,      // `event` holds a key
        Interrupt,  // Ctrl-C, which arrives as a byte in raw mode
        Mouse,      // KEY_MOUSE: the mouse event is to be fetched
        Resize,     // KEY_RESIZE
    } kind = Kind::Event;
    Event event;
};

// status is what get_wch returned (OK for a character, KEY_CODE_YES for a
// function key), code the character or key code it stored. Characters are
// translated to code page 437; one that has no glyph there is Key::Other.
DecodedInput DecodeInput(int status, wint_t code);

}  // namespace platform
