// SPDX-License-Identifier: MIT
#include "platform/screen/keys.hpp"

#include <array>

namespace platform {

namespace {

// The rows of the form table: keys that act alike share a row.
enum Row : std::uint8_t {
    Tab,
    BackTab,
    Enter,
    Down,
    Up,
    Space,
    Edit,  // Left, Right, Backspace, Delete, Insert
    HomeEnd,
    Page,       // PgUp, PgDn
    Character,  // any other typed character
    F1,
    Nothing,  // Esc and keys no field knows
    RowCount
};

Row RowOf(const Event& e) {
    switch (e.key) {
        case Key::Tab:
            return Tab;
        case Key::BackTab:
            return BackTab;
        case Key::Enter:
            return Enter;
        case Key::Down:
            return Down;
        case Key::Up:
            return Up;
        case Key::Char:
            return e.ch == ' ' ? Space : Character;
        case Key::Left:
        case Key::Right:
        case Key::Backspace:
        case Key::Delete:
        case Key::Insert:
            return Edit;
        case Key::Home:
        case Key::End:
            return HomeEnd;
        case Key::PageUp:
        case Key::PageDown:
            return Page;
        case Key::F1:
            return F1;
        case Key::Escape:
        case Key::Other:
            return Nothing;
    }
    return Nothing;
}

using A = KeyAction;
constexpr std::size_t kColumns = 5;  // entry, check box, list, button, text
using Line = std::array<KeyAction, kColumns>;

// The form table, row by row; the text column takes no cursor, so it is
// reached only by the keys that every field shares.
constexpr std::array<Line, RowCount> kFormKeys = {{
    /* Tab       */ {A::NextField, A::NextField, A::NextField, A::NextField, A::NextField},
    /* Shift-Tab */
    {A::PreviousField, A::PreviousField, A::PreviousField, A::PreviousField, A::PreviousField},
    /* Enter     */ {A::NextField, A::NextField, A::Complete, A::Complete, A::None},
    /* Down      */ {A::FieldBelow, A::FieldBelow, A::Field, A::FieldBelow, A::None},
    /* Up        */ {A::FieldAbove, A::FieldAbove, A::Field, A::FieldAbove, A::None},
    /* Space     */ {A::Field, A::Field, A::None, A::Complete, A::None},
    /* edit keys */ {A::Field, A::None, A::None, A::None, A::None},
    /* Home, End */ {A::Field, A::None, A::Field, A::None, A::None},
    /* PgUp/PgDn */ {A::None, A::None, A::Field, A::None, A::None},
    /* character */ {A::Field, A::None, A::None, A::None, A::None},
    /* F1        */ {A::Beep, A::Beep, A::Beep, A::Beep, A::Beep},
    /* Esc, ...  */ {A::None, A::None, A::None, A::None, A::None},
}};

KeyAction MessageAction(const Event& e) {
    switch (e.key) {
        case Key::Tab:
        case Key::Right:
            return A::NextField;
        case Key::BackTab:
        case Key::Left:
            return A::PreviousField;
        case Key::Enter:
            return A::Complete;
        case Key::Char:
            return e.ch == ' ' ? A::Complete : A::None;
        case Key::Up:
        case Key::Down:
        case Key::PageUp:
        case Key::PageDown:
            return A::ScrollMessage;
        case Key::F1:
            return A::Beep;
        default:
            return A::None;
    }
}

}  // namespace

KeyAction ActionOf(KeyMap map, KeyColumn column, const Event& key) {
    switch (map) {
        case KeyMap::Form:
            return kFormKeys[RowOf(key)][static_cast<std::size_t>(column)];
        case KeyMap::Message:
            return MessageAction(key);
        case KeyMap::Notice:
            return key.key == Key::F1 ? A::Beep : A::Close;
    }
    return A::None;
}

}  // namespace platform
