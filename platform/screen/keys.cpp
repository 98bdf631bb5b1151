#include "platform/screen/keys.hpp"

#include <array>

namespace platform {

namespace {

// The rows of the form table: keys that act alike share a row.
enum Row : std::uint8_t {
    kTab,
    kBackTab,
    kEnter,
    kDown,
    kUp,
    kSpace,
    kEdit,  // Left, Right, Backspace, Delete, Insert
    kHomeEnd,
    kPage,       // PgUp, PgDn
    kCharacter,  // any other typed character
    kF1,
    kNothing,  // Esc and keys no field knows
    kRowCount
};

Row RowOf(const Event& e) {
    switch (e.key) {
        case Key::Tab:
            return kTab;
        case Key::BackTab:
            return kBackTab;
        case Key::Enter:
            return kEnter;
        case Key::Down:
            return kDown;
        case Key::Up:
            return kUp;
        case Key::Char:
            return e.ch == ' ' ? kSpace : kCharacter;
        case Key::Left:
        case Key::Right:
        case Key::Backspace:
        case Key::Delete:
        case Key::Insert:
            return kEdit;
        case Key::Home:
        case Key::End:
            return kHomeEnd;
        case Key::PageUp:
        case Key::PageDown:
            return kPage;
        case Key::F1:
            return kF1;
        case Key::Escape:
        case Key::Other:
            return kNothing;
    }
    return kNothing;
}

using A = KeyAction;
constexpr std::size_t kColumns = 5;  // entry, check box, list, button, text
using Line = std::array<KeyAction, kColumns>;

// The form table, row by row; the text column takes no cursor, so it is
// reached only by the keys that every field shares.
constexpr std::array<Line, kRowCount> kFormKeys = {{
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
