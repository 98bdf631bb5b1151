// SPDX-License-Identifier: MIT
// What the decoder makes of what curses reads: control bytes, characters in
// and out of code page 437, and function-key codes. It gives keys only; what
// they do is the key table's.

#include "platform/terminal/key_decoder.hpp"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// One row of the table: the pair that curses's get_wch yields, and the key and byte expected of
// it.
struct DecodeCase {
    std::string name;
    // OK or KEY_CODE_YES; it decides whether code is read as a character or as a function-key
    // code.
    int status;
    wint_t code;
    Key key;
    // Code page 437 byte, set in the Key::Char rows only; the default makes the other rows demand
    // 0, so a decoder that left a byte beside Key::Tab would fail.
    std::uint8_t ch = 0;
};

TEST(KeyDecoder, BytesAndKeyCodesBecomeKeys) {
    const std::vector<DecodeCase> cases = {
        {"Ctrl-C is a key like any other", OK, 3, Key::CtrlC},
        {"tab", OK, '\t', Key::Tab},
        {"CR", OK, '\r', Key::Enter},
        {"LF", OK, '\n', Key::Enter},
        {"Ctrl-H", OK, 8, Key::Backspace},
        {"DEL", OK, 127, Key::Backspace},
        {"Esc", OK, 27, Key::Escape},
        {"another control byte", OK, 1, Key::Other},
        {"a blank", OK, ' ', Key::Char, ' '},
        {"a letter", OK, 'a', Key::Char, 'a'},
        {"e acute, in code page 437", OK, 0xE9, Key::Char, 0x82},
        {"a character without a code page 437 glyph", OK, 0x4E00, Key::Other},
        {"Shift-Tab", KEY_CODE_YES, KEY_BTAB, Key::BackTab},
        {"keypad Enter", KEY_CODE_YES, KEY_ENTER, Key::Enter},
        {"Home", KEY_CODE_YES, KEY_HOME, Key::Home},
        {"PgDn", KEY_CODE_YES, KEY_NPAGE, Key::PageDown},
        {"Backspace", KEY_CODE_YES, KEY_BACKSPACE, Key::Backspace},
        {"Delete", KEY_CODE_YES, KEY_DC, Key::Delete},
        {"Insert", KEY_CODE_YES, KEY_IC, Key::Insert},
        {"F1", KEY_CODE_YES, static_cast<wint_t>(KEY_F(1)), Key::F1},
        {"F2", KEY_CODE_YES, static_cast<wint_t>(KEY_F(2)), Key::Other},
    };
    // Each row must give a key event, even one with no key of its own: 0x4E00 is expected as
    // Key::Other with ch 0, not dropped.
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedInput in = DecodeInput(c.status, c.code);
        EXPECT_EQ(in.kind, DecodedInput::Kind::Event);
        EXPECT_EQ(in.event.type, Event::Type::Key);
        EXPECT_EQ(in.event.key, c.key);
        EXPECT_EQ(in.event.ch, c.ch);
    }
    // These two codes stand outside the table because its loop demands Kind::Event; only their
    // kind is checked, not the event.
    EXPECT_EQ(DecodeInput(KEY_CODE_YES, KEY_MOUSE).kind, DecodedInput::Kind::Mouse);
    EXPECT_EQ(DecodeInput(KEY_CODE_YES, KEY_RESIZE).kind, DecodedInput::Kind::Resize);
}

}  // namespace
}  // namespace platform
