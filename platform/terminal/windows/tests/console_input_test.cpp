// SPDX-License-Identifier: MIT
#include "platform/terminal/windows/console_input.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Builds a press from a zeroed record, so any field not set here stays 0. A `ch` of 0 stands for a
// key that types no character, such as an arrow, and a `state` of 0 for no modifier held.
KEY_EVENT_RECORD KeyDown(WORD virtual_key, wchar_t ch = 0, DWORD state = 0) {
    KEY_EVENT_RECORD key{};
    key.bKeyDown = TRUE;
    key.wRepeatCount = 1;
    key.wVirtualKeyCode = virtual_key;
    key.uChar.UnicodeChar = ch;
    key.dwControlKeyState = state;
    return key;
}

// One row of the table below. `key` and `ch` are compared only when `kind` is Event; in the other
// rows they are mere fillers.
struct KeyCase {
    const char* what;
    KEY_EVENT_RECORD record;
    ConsoleInput::Kind kind;
    Key key;
    std::uint8_t ch;
};

TEST(ConsoleKeys, RecordsBecomeTheKeysOfTheForm) {
    using Kind = ConsoleInput::Kind;
    const KeyCase cases[] = {
        {"letter", KeyDown('A', L'a'), Kind::Event, Key::Char, 'a'},
        {"blank", KeyDown(VK_SPACE, L' '), Kind::Event, Key::Char, ' '},
        {"cp437 letter", KeyDown(0, L'\u00E9'), Kind::Event, Key::Char, 0x82},
        {"no cp437 glyph", KeyDown(0, L'\u20AC'), Kind::Event, Key::Other, 0},
        {"tab", KeyDown(VK_TAB, L'\t'), Kind::Event, Key::Tab, 0},
        {"shift tab", KeyDown(VK_TAB, L'\t', SHIFT_PRESSED), Kind::Event, Key::BackTab, 0},
        {"enter", KeyDown(VK_RETURN, L'\r'), Kind::Event, Key::Enter, 0},
        {"backspace", KeyDown(VK_BACK, 8), Kind::Event, Key::Backspace, 0},
        {"escape", KeyDown(VK_ESCAPE, 27), Kind::Event, Key::Escape, 0},
        {"up", KeyDown(VK_UP), Kind::Event, Key::Up, 0},
        {"page down", KeyDown(VK_NEXT), Kind::Event, Key::PageDown, 0},
        {"insert", KeyDown(VK_INSERT), Kind::Event, Key::Insert, 0},
        {"delete", KeyDown(VK_DELETE), Kind::Event, Key::Delete, 0},
        {"F1", KeyDown(VK_F1), Kind::Event, Key::F1, 0},
        {"F2", KeyDown(VK_F2), Kind::Event, Key::Other, 0},
        {"ctrl-c as a character", KeyDown('C', 3, LEFT_CTRL_PRESSED), Kind::Interrupt, Key::Other,
         0},
        {"ctrl-c without one", KeyDown('C', 0, RIGHT_CTRL_PRESSED), Kind::Interrupt, Key::Other, 0},
        {"shift alone", KeyDown(VK_SHIFT), Kind::Nothing, Key::Other, 0},
        {"other control character", KeyDown('B', 2, LEFT_CTRL_PRESSED), Kind::Event, Key::Other, 0},
    };
    for (const KeyCase& c : cases) {
        const ConsoleInput in = DecodeConsoleKey(c.record);
        // The row's name goes into each message, since all rows fail at the same source lines.
        EXPECT_EQ(in.kind, c.kind) << c.what;
        if (c.kind == Kind::Event) {
            EXPECT_EQ(in.event.type, Event::Type::Key) << c.what;
            EXPECT_EQ(in.event.key, c.key) << c.what;
            EXPECT_EQ(in.event.ch, c.ch) << c.what;
        }
    }
}

// Ctrl-A to Ctrl-_ as the console gives them, the key with Ctrl held and
// its control character: Ctrl-C interrupts, none is a typed character.
TEST(ConsoleKeys, ControlCharactersAreNeverTypedCharacters) {
    // Starts at 1 because a code of 0 means that the record carries no character at all.
    for (wchar_t code = 1; code < 0x20; ++code) {
        SCOPED_TRACE(static_cast<int>(code));
        // Code 1 gives 'A', 3 gives 'C' and 26 gives 'Z'. Codes 27 to 31 belong to no letter, so
        // their virtual key is 0 and only the character tells them apart.
        const WORD letter = code < 27 ? static_cast<WORD>('A' + code - 1) : WORD{0};
        const ConsoleInput in = DecodeConsoleKey(KeyDown(letter, code, LEFT_CTRL_PRESSED));
        if (code == 3) {
            EXPECT_EQ(in.kind, ConsoleInput::Kind::Interrupt);
        } else {
            EXPECT_EQ(in.kind, ConsoleInput::Kind::Event);
            // Which key comes out is left open, as long as it is not a typed character.
            EXPECT_NE(in.event.key, Key::Char);
        }
    }
}

TEST(ConsoleKeys, AReleaseIsNoKey) {
    // The same record as the "letter" case but for bKeyDown, so that flag alone decides the
    // result.
    KEY_EVENT_RECORD up = KeyDown('A', L'a');
    up.bKeyDown = FALSE;
    EXPECT_EQ(DecodeConsoleKey(up).kind, ConsoleInput::Kind::Nothing);
}

// `buttons` fills the whole of dwButtonState, whose high word carries the wheel's movement. The
// position stays zero, as decode() takes row and column as arguments.
MOUSE_EVENT_RECORD Mouse(DWORD buttons, DWORD flags = 0) {
    MOUSE_EVENT_RECORD m{};
    m.dwButtonState = buttons;
    m.dwEventFlags = flags;
    return m;
}

// GoogleTest makes a new fixture for each test, so the held button and the click count carry over
// between calls within a test but not into the next one.
class ConsoleMouseTest : public ::testing::Test {
  protected:
    ConsoleInput press(int row, int col, ConsoleMouse::Clock::time_point at) {
        const ConsoleInput in = mouse_.decode(Mouse(FROM_LEFT_1ST_BUTTON_PRESSED), row, col, at);
        // Without the release the next press would look like the button still being held, and
        // would give nothing.
        mouse_.decode(Mouse(0), row, col, at);  // and the release
        return in;
    }
    ConsoleMouse mouse_;
    // A fixed starting point: tests add offsets to it, so no result depends on the real clock or
    // on waiting.
    ConsoleMouse::Clock::time_point t0_{};
};

TEST_F(ConsoleMouseTest, APressIsAClickAtTheScreenCell) {
    const ConsoleInput in = press(4, 9, t0_);
    ASSERT_EQ(in.kind, ConsoleInput::Kind::Event);
    EXPECT_EQ(in.event.type, Event::Type::Mouse);
    EXPECT_EQ(in.event.mouse, MouseAction::Click);
    EXPECT_EQ(in.event.row, 5);
    EXPECT_EQ(in.event.col, 10);
}

TEST_F(ConsoleMouseTest, ASecondPressSoonOnTheSameCellIsADoubleClickAndAThirdStartsOver) {
    using namespace std::chrono_literals;
    EXPECT_EQ(press(2, 2, t0_).event.mouse, MouseAction::Click);
    EXPECT_EQ(press(2, 2, t0_ + 100ms).event.mouse, MouseAction::DoubleClick);
    // Only 100 ms after the press before, yet a plain click: the double click has used up the
    // pair.
    EXPECT_EQ(press(2, 2, t0_ + 200ms).event.mouse, MouseAction::Click);
    // Too late, or elsewhere: a click again.
    EXPECT_EQ(press(2, 2, t0_ + 900ms).event.mouse, MouseAction::Click);
    // Just 50 ms after the last click, so it is the other column that prevents a double click.
    EXPECT_EQ(press(2, 3, t0_ + 950ms).event.mouse, MouseAction::Click);
}

TEST_F(ConsoleMouseTest, TheConsolesOwnDoubleClickCounts) {
    using namespace std::chrono_literals;
    press(1, 1, t0_);
    // Five seconds is far too late by the timing rule, as 700 ms already is in the test above, so
    // only the DOUBLE_CLICK flag can give this result.
    const ConsoleInput in =
        mouse_.decode(Mouse(FROM_LEFT_1ST_BUTTON_PRESSED, DOUBLE_CLICK), 1, 1, t0_ + 5s);
    EXPECT_EQ(in.event.mouse, MouseAction::DoubleClick);
}

TEST_F(ConsoleMouseTest, HoldingMovingAndPressingOutsideGiveNothing) {
    // Calls decode() directly, because press() would let the button go again.
    EXPECT_EQ(mouse_.decode(Mouse(FROM_LEFT_1ST_BUTTON_PRESSED), 0, 0, t0_).kind,
              ConsoleInput::Kind::Event);
    // Still held, then moved while held: no second click.
    EXPECT_EQ(mouse_.decode(Mouse(FROM_LEFT_1ST_BUTTON_PRESSED), 0, 0, t0_).kind,
              ConsoleInput::Kind::Nothing);
    EXPECT_EQ(mouse_.decode(Mouse(FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_MOVED), 0, 1, t0_).kind,
              ConsoleInput::Kind::Nothing);
    // Lets the button go, so that the presses below count as new ones and give nothing because of
    // their position alone.
    mouse_.decode(Mouse(0), 0, 1, t0_);
    EXPECT_EQ(press(25, 0, t0_).kind, ConsoleInput::Kind::Nothing);  // below row 25
    // ConsoleTerminal passes -1 for a position outside the screen: 0 from the placement, less one.
    EXPECT_EQ(press(-1, 3, t0_).kind, ConsoleInput::Kind::Nothing);
    EXPECT_EQ(press(3, 80, t0_).kind, ConsoleInput::Kind::Nothing);
}

TEST_F(ConsoleMouseTest, TheWheelScrollsByItsDirection) {
    // The high word is a signed distance: 0x0078 is 120, away from the user, and 0xFF88 is -120,
    // towards the user.
    const ConsoleInput up = mouse_.decode(Mouse(0x00780000, MOUSE_WHEELED), 3, 3, t0_);
    const ConsoleInput down = mouse_.decode(Mouse(0xFF880000, MOUSE_WHEELED), 3, 3, t0_);
    ASSERT_EQ(up.kind, ConsoleInput::Kind::Event);
    ASSERT_EQ(down.kind, ConsoleInput::Kind::Event);
    EXPECT_EQ(up.event.mouse, MouseAction::WheelUp);
    EXPECT_EQ(down.event.mouse, MouseAction::WheelDown);
    EXPECT_EQ(up.event.row, 4);
}

}  // namespace
}  // namespace platform
