// SPDX-License-Identifier: MIT
#include "platform/terminal/key_decoder.hpp"

#include <curses.h>

#include "platform/core/cp437.hpp"

namespace platform {
namespace {

// Wraps a key that needs no character or fetched data, so both decoders below return it in the
// same form.
DecodedInput KeyEvent(Key key) {
    return {DecodedInput::Kind::Event, Event::ofKey(key)};
}

// Handles only codes that came with KEY_CODE_YES. Mouse and Resize carry an empty event, so the
// caller has to look at kind first. A code without a case, such as KEY_F(2), becomes Key::Other,
// so the key press is still reported.
DecodedInput DecodeFunctionKey(wint_t code) {
    switch (code) {
        case KEY_MOUSE:
            return {DecodedInput::Kind::Mouse, {}};
        case KEY_RESIZE:
            return {DecodedInput::Kind::Resize, {}};
        case KEY_BTAB:
            return KeyEvent(Key::BackTab);
        case KEY_ENTER:
            return KeyEvent(Key::Enter);
        case KEY_UP:
            return KeyEvent(Key::Up);
        case KEY_DOWN:
            return KeyEvent(Key::Down);
        case KEY_LEFT:
            return KeyEvent(Key::Left);
        case KEY_RIGHT:
            return KeyEvent(Key::Right);
        case KEY_HOME:
            return KeyEvent(Key::Home);
        case KEY_END:
            return KeyEvent(Key::End);
        case KEY_PPAGE:
            return KeyEvent(Key::PageUp);
        case KEY_NPAGE:
            return KeyEvent(Key::PageDown);
        case KEY_BACKSPACE:
            return KeyEvent(Key::Backspace);
        case KEY_DC:
            return KeyEvent(Key::Delete);
        case KEY_IC:
            return KeyEvent(Key::Insert);
        case KEY_F(1):
            return KeyEvent(Key::F1);
        default:
            return KeyEvent(Key::Other);
    }
}

}  // namespace

void DefineExtraKeys() {
    static constexpr struct {
        const char* seq;
        int code;
    } kKeys[] = {
        {"\x1b[A", KEY_UP},    {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
        {"\x1bOA", KEY_UP},    {"\x1bOB", KEY_DOWN}, {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
        {"\x1b[H", KEY_HOME},  {"\x1b[F", KEY_END},  {"\x1bOH", KEY_HOME},  {"\x1bOF", KEY_END},
        {"\x1b[1~", KEY_HOME}, {"\x1b[4~", KEY_END}, {"\x1b[7~", KEY_HOME}, {"\x1b[8~", KEY_END},
        {"\x1bOM", KEY_ENTER}, {"\x1b[Z", KEY_BTAB}, {"\x1bOP", KEY_F(1)},  {"\x1b[11~", KEY_F(1)},
    };
    // Several sequences may share one code: ESC [ A and ESC O A both arrive as KEY_UP, so
    // DecodeFunctionKey needs one case for the two modes.
    for (const auto& k : kKeys)
        define_key(k.seq, k.code);
}

DecodedInput DecodeInput(int status, wint_t code) {
    // status has to be tested before code, because the two ranges overlap: 258 is KEY_DOWN as a
    // key code but the letter U+0102 as a character.
    if (status == KEY_CODE_YES)
        return DecodeFunctionKey(code);
    switch (code) {
        case 3:
            return KeyEvent(Key::CtrlC);
        case '\t':
            return KeyEvent(Key::Tab);
        case '\r':
        case '\n':
            return KeyEvent(Key::Enter);
        // Terminals differ in which of the two bytes Backspace sends. 127 lies above the 0x20
        // limit below, so this case keeps it off the character path.
        case 8:
        case 127:
            return KeyEvent(Key::Backspace);
        // Sequences that curses recognises arrive as key codes, so a 27 here is an ESC that was
        // not taken as the start of one.
        case 27:
            return KeyEvent(Key::Escape);
        default:
            break;
    }
    // The 0x20 limit keeps control codes without a case above from becoming text: 1 (Ctrl-A) ends
    // as Key::Other whatever the conversion returns.
    if (const auto byte = UnicodeToCp437(static_cast<char32_t>(code)); byte && code >= 0x20) {
        return {DecodedInput::Kind::Event, Event::ofChar(*byte)};
    }
    return KeyEvent(Key::Other);
}

}  // namespace platform
