// SPDX-License-Identifier: MIT
#include "platform/terminal/windows/console_input.hpp"

#include "platform/core/cp437.hpp"
#include "platform/screen/screen.hpp"

namespace platform {
namespace {

// Turns Windows console key and mouse records into the program's input events, with 1-based screen
// positions. A key record passes a fixed order of checks: release, interrupt, named key, modifier,
// then character, so a control character that belongs to a named key is settled before the
// character is looked at. Key decoding keeps no state, while mouse decoding remembers the left
// button between records and must therefore see them all in order.
ConsoleInput KeyInput(Key key) {
    return {ConsoleInput::Kind::Event, Event::ofKey(key)};
}

std::optional<Key> VirtualKey(WORD code, bool shift) {
    switch (code) {
        case VK_TAB:
            return shift ? Key::BackTab : Key::Tab;
        case VK_RETURN:
            return Key::Enter;
        case VK_UP:
            return Key::Up;
        case VK_DOWN:
            return Key::Down;
        case VK_LEFT:
            return Key::Left;
        case VK_RIGHT:
            return Key::Right;
        case VK_HOME:
            return Key::Home;
        case VK_END:
            return Key::End;
        case VK_PRIOR:
            return Key::PageUp;
        case VK_NEXT:
            return Key::PageDown;
        case VK_BACK:
            return Key::Backspace;
        case VK_DELETE:
            return Key::Delete;
        case VK_INSERT:
            return Key::Insert;
        case VK_F1:
            return Key::F1;
        case VK_ESCAPE:
            return Key::Escape;
        default:
            return std::nullopt;
    }
}

}  // namespace

ConsoleInput DecodeConsoleKey(const KEY_EVENT_RECORD& key) {
    if (!key.bKeyDown)
        return {};
    const wchar_t ch = key.uChar.UnicodeChar;
    // Ctrl-C with processed input off: the key with its control character,
    // or C with Ctrl held where the console gives no character.
    const bool ctrl = key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    if (ch == 3 || (ch == 0 && ctrl && key.wVirtualKeyCode == 'C'))
        return {ConsoleInput::Kind::Interrupt, {}};
    const bool shift = key.dwControlKeyState & SHIFT_PRESSED;
    // Comes before the character test because Enter, Tab, Backspace and Escape also carry
    // characters below 0x20, which would end as Key::Other there.
    if (const auto k = VirtualKey(key.wVirtualKeyCode, shift))
        return KeyInput(*k);
    switch (key.wVirtualKeyCode) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL:
        case VK_LWIN:
        case VK_RWIN:
            return {};  // a key held for the next one
        default:
            break;
    }
    if (ch == 0)
        return KeyInput(Key::Other);
    // The lower bound keeps control characters from being typed: Ctrl-A arrives as 1 and becomes
    // Key::Other.
    if (const auto byte = UnicodeToCp437(static_cast<char32_t>(ch)); byte && ch >= 0x20)
        return {ConsoleInput::Kind::Event, Event::ofChar(*byte)};
    return KeyInput(Key::Other);
}

ConsoleInput ConsoleMouse::decode(const MOUSE_EVENT_RECORD& mouse, int row, int col,
                                  Clock::time_point now) {
    const bool left = mouse.dwButtonState & FROM_LEFT_1ST_BUTTON_PRESSED;
    const bool pressed = left && !left_down_;
    // Updated before any return, so a button pressed outside the screen and dragged into it does
    // not count as a new press.
    left_down_ = left;
    row += 1;
    col += 1;
    const bool inside = row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
    if (mouse.dwEventFlags & MOUSE_WHEELED) {
        if (!inside)
            return {};
        // The high word of the button state is the wheel's turn, away from
        // the user positive.
        const auto delta = static_cast<SHORT>(HIWORD(mouse.dwButtonState));
        return {
            ConsoleInput::Kind::Event,
            Event::ofMouse(delta > 0 ? MouseAction::WheelUp : MouseAction::WheelDown, row, col)};
    }
    // Moves with the button held and releases stop here, so clicks_ is told of new presses inside
    // the screen only.
    if (!pressed || !inside)
        return {};
    // The console may tell a double click itself.
    const MouseAction action =
        clicks_.press(row, col, now, (mouse.dwEventFlags & DOUBLE_CLICK) != 0);
    return {ConsoleInput::Kind::Event, Event::ofMouse(action, row, col)};
}

}  // namespace platform
