// SPDX-License-Identifier: MIT
#pragma once
// Turns what the terminal sends into keys: the escape sequences that curses
// is taught, and what curses reads (a character or a function-key code).
// Only decoding: what a key does is bound in platform/screen/key_bindings.

#include <cwchar>

#include "platform/screen/terminal.hpp"

namespace platform {

struct DecodedInput {
    enum class Kind {
        Event,   // `event` holds a key
        Mouse,   // KEY_MOUSE: the mouse event is to be fetched
        Resize,  // KEY_RESIZE
    } kind = Kind::Event;
    Event event;
};

// Teaches curses the escape sequences of the cursor and editing keys in both
// of xterm's modes (normal and application), so that they decode whichever
// mode the terminal is in. Needs a current curses screen.
void DefineExtraKeys();

// status is what get_wch returned (OK for a character, KEY_CODE_YES for a
// function key), code the character or key code it stored. Characters are
// translated to code page 437; one that has no glyph there is Key::Other.
// Ctrl-C arrives as its byte in raw mode: Key::CtrlC.
DecodedInput DecodeInput(int status, wint_t code);

}  // namespace platform
