// SPDX-License-Identifier: MIT
#include "platform/screen/key_bindings.hpp"

#include <array>
#include <string_view>

namespace platform {

namespace {

using K = Action::Kind;

// Binds keys to actions through one constant table. The constants below name the actions its cells
// can hold, RowOf turns a key event into a row number, and ActionOf picks the cell for the kind of
// window and field. EndsProgram and KeyTableMarkdown read the same table, so a changed cell
// reaches the behaviour and the rendered text together. The code keeps no state, but the Row enum
// and the table must list their rows in the same order.
constexpr Action kNone{};
constexpr Action kEnd{.kind = K::EndProgram};
constexpr Action kBeep{.kind = K::Beep};
constexpr Action kClose{.kind = K::Close};
constexpr Action kNext{.kind = K::NextField};
constexpr Action kPrevious{.kind = K::PreviousField};
constexpr Action kBelow{.kind = K::FieldBelow};
constexpr Action kAbove{.kind = K::FieldAbove};
constexpr Action kToggle{.kind = K::Toggle};
constexpr Action kPress{.kind = K::Press};
constexpr Action kAccept{.kind = K::Accept};
constexpr Action kLineUp{.kind = K::Move, .direction = Direction::Up};
constexpr Action kLineDown{.kind = K::Move, .direction = Direction::Down};
constexpr Action kFirst{.kind = K::Move, .direction = Direction::First};
constexpr Action kLast{.kind = K::Move, .direction = Direction::Last};
constexpr Action kPageUp{.kind = K::Page, .direction = Direction::Up};
constexpr Action kPageDown{.kind = K::Page, .direction = Direction::Down};
// These four differ from kLineUp, kLineDown, kPageUp and kPageDown only in on_message, which sends
// the scroll to the message even while a button holds the cursor.
constexpr Action kScrollUp{.kind = K::Move, .direction = Direction::Up, .on_message = true};
constexpr Action kScrollDown{.kind = K::Move, .direction = Direction::Down, .on_message = true};
constexpr Action kScrollPageUp{.kind = K::Page, .direction = Direction::Up, .on_message = true};
constexpr Action kScrollPageDown{.kind = K::Page, .direction = Direction::Down, .on_message = true};
// ch stays 0 here, since the table cannot know the character; ActionOf fills it in from the event.
constexpr Action kType{.kind = K::Edit, .edit = Edit::Type};
constexpr Action kCaretLeft{.kind = K::Edit, .edit = Edit::CaretLeft};
constexpr Action kCaretRight{.kind = K::Edit, .edit = Edit::CaretRight};
constexpr Action kCaretHome{.kind = K::Edit, .edit = Edit::CaretHome};
constexpr Action kCaretEnd{.kind = K::Edit, .edit = Edit::CaretEnd};
constexpr Action kDeleteBefore{.kind = K::Edit, .edit = Edit::DeleteBefore};
constexpr Action kDeleteAt{.kind = K::Edit, .edit = Edit::DeleteAt};
constexpr Action kOverwrite{.kind = K::Edit, .edit = Edit::ToggleOverwrite};

// A row of the table: a key, its action in each column of a form's table,
// in a message window and in a notice window.
struct Binding {
    // Used only as the label in the rendered table. Lookup goes by the row's position, so changing
    // this text binds nothing new.
    std::string_view key;        // as the README names it
    // Indexed by the numeric value of KeyColumn, Entry at 0 to NoField at 4, so a change to that
    // enum must be matched here and in each row.
    std::array<Action, 5> form;  // by KeyColumn
    // One action each, as the field under the cursor makes no difference in these windows.
    Action message, notice;
};

// The rows, in the order of the table below.
enum Row : std::uint8_t {
    // Its value, 0, is the index of the first table row, and the others count up from it. A row
    // added or moved here must be added or moved in kBindings at the same place; two swapped rows
    // would still compile and exchange their keys' actions.
    Tab,
    BackTab,
    Enter,
    Down,
    Up,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Backspace,
    Delete,
    Insert,
    // Kept apart from Character because a blank toggles a check box and presses a button, while
    // other characters act only in an entry field.
    Space,
    Character,
    F1,
    Other,
    CtrlC,
    // Must stay last, since it gives the table its size. Too many rows in kBindings fail to
    // compile, but a missing one leaves an empty row at the end whose actions are all None.
    RowCount
};

// clang-format off
constexpr std::array<Binding, RowCount> kBindings = {{
    // key                entry field    check box      list           button         no field   halt window      status window
    {"Tab",             {{kNext,         kNext,         kNext,         kNext,         kNone}},   kNext,           kClose},
    {"Shift-Tab",       {{kPrevious,     kPrevious,     kPrevious,     kPrevious,     kNone}},   kPrevious,       kClose},
    {"Enter",           {{kNext,         kNext,         kAccept,       kPress,        kNone}},   kPress,          kClose},
    {"Down",            {{kBelow,        kBelow,        kLineDown,     kBelow,        kNone}},   kScrollDown,     kClose},
    {"Up",              {{kAbove,        kAbove,        kLineUp,       kAbove,        kNone}},   kScrollUp,       kClose},
    {"Left",            {{kCaretLeft,    kNone,         kNone,         kNone,         kNone}},   kPrevious,       kClose},
    {"Right",           {{kCaretRight,   kNone,         kNone,         kNone,         kNone}},   kNext,           kClose},
    {"Home",            {{kCaretHome,    kNone,         kFirst,        kNone,         kNone}},   kNone,           kClose},
    {"End",             {{kCaretEnd,     kNone,         kLast,         kNone,         kNone}},   kNone,           kClose},
    {"PgUp",            {{kNone,         kNone,         kPageUp,       kNone,         kNone}},   kScrollPageUp,   kClose},
    {"PgDn",            {{kNone,         kNone,         kPageDown,     kNone,         kNone}},   kScrollPageDown, kClose},
    {"Backspace",       {{kDeleteBefore, kNone,         kNone,         kNone,         kNone}},   kNone,           kClose},
    {"Delete",          {{kDeleteAt,     kNone,         kNone,         kNone,         kNone}},   kNone,           kClose},
    {"Insert",          {{kOverwrite,    kNone,         kNone,         kNone,         kNone}},   kNone,           kClose},
    {"Space",           {{kType,         kToggle,       kNone,         kPress,        kNone}},   kPress,          kClose},
    {"a character",     {{kType,         kNone,         kNone,         kNone,         kNone}},   kNone,           kClose},
    {"F1",              {{kBeep,         kBeep,         kBeep,         kBeep,         kBeep}},   kBeep,           kBeep},
    {"Esc, other keys", {{kNone,         kNone,         kNone,         kNone,         kNone}},   kNone,           kClose},
    {"Ctrl-C",          {{kEnd,          kEnd,          kEnd,          kEnd,          kEnd}},    kEnd,           kEnd},
}};
// clang-format on

Row RowOf(const Event& e) {
    // There is no default case, so a compiler that checks enum switches can point out a Key added
    // without a row.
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
        case Key::Left:
            return Left;
        case Key::Right:
            return Right;
        case Key::Home:
            return Home;
        case Key::End:
            return End;
        case Key::PageUp:
            return PageUp;
        case Key::PageDown:
            return PageDown;
        case Key::Backspace:
            return Backspace;
        case Key::Delete:
            return Delete;
        case Key::Insert:
            return Insert;
        case Key::Char:
            // Typed characters share one Key, so the byte itself decides the row.
            return e.ch == ' ' ? Space : Character;
        case Key::F1:
            return F1;
        case Key::CtrlC:
            return CtrlC;
        case Key::Escape:
        case Key::Other:
            return Other;
    }
    // Reached only by a value outside the cases above; it is treated like an unknown key.
    return Other;
}

// What an action does, in a cell of the README's table.
std::string_view Describe(const Action& a) {
    // Read only for Move and Page. Other actions keep the default direction, Down, which means
    // nothing for them.
    const bool up = a.direction == Direction::Up;
    switch (a.kind) {
        case K::None:
            return "—";
        case K::EndProgram:
            return "ends the program";
        case K::Beep:
            return "beeps";
        case K::Close:
            return "closes it";
        case K::NextField:
            return "next field, wrapping";
        case K::PreviousField:
            return "previous field, wrapping";
        case K::FieldBelow:
            return "next field";
        case K::FieldAbove:
            return "previous field";
        case K::Toggle:
            return "toggles";
        case K::Press:
            return "presses";
        case K::Accept:
            return "accepts the entry";
        case K::Move:
            // Only steps up and down have separate wording for a message; First and Last read the
            // same whatever on_message says.
            switch (a.direction) {
                case Direction::First:
                    return "first entry";
                case Direction::Last:
                    return "last entry";
                default:
                    return a.on_message ? (up ? "scrolls the text up" : "scrolls the text down")
                                        : (up ? "entry above" : "entry below");
            }
        case K::Page:
            return a.on_message
                       ? (up ? "scrolls the text a page up" : "scrolls the text a page down")
                       : (up ? "a page up" : "a page down");
        case K::Edit:
            // Each edit listed returns its own text, so control leaves this switch only for a
            // value not listed, and then gets the dash at the end.
            switch (a.edit) {
                case Edit::Type:
                    return "types it";
                case Edit::CaretLeft:
                    return "caret left";
                case Edit::CaretRight:
                    return "caret right";
                case Edit::CaretHome:
                    return "caret to the start";
                case Edit::CaretEnd:
                    return "caret to the end of the text";
                case Edit::DeleteBefore:
                    return "deletes before the caret";
                case Edit::DeleteAt:
                    return "deletes at the caret";
                case Edit::ToggleOverwrite:
                    return "overwrite on or off";
            }
    }
    return "—";
}

}  // namespace

Action ActionOf(KeyMap map, KeyColumn column, const Event& key) {
    // Enter, for example, is row 2: in a form's list it gives form[2], kAccept, in a message
    // window kPress and in a notice window kClose.
    const Binding& b = kBindings[RowOf(key)];
    // A copy, because the table is constant and the typed character may have to be added. The
    // column counts only for a form; a map that is neither Form nor Message takes the notice
    // action.
    Action a = map == KeyMap::Form      ? b.form[static_cast<std::size_t>(column)]
               : map == KeyMap::Message ? b.message
                                        : b.notice;
    // Space in an entry field comes through here too and carries ch 0x20. On a check box it is a
    // Toggle, and ch stays 0.
    if (a.kind == K::Edit && a.edit == Edit::Type) {
        a.ch = key.ch;
    }
    return a;
}

bool EndsProgram(const Event& key) {
    // Reading one column is enough because the Ctrl-C row holds kEnd in every cell. A key bound to
    // kEnd only in another column or window would not be noticed here.
    return kBindings[RowOf(key)].form[0].kind == K::EndProgram;
}

std::string KeyTableMarkdown() {
    // Seven headings: the key, four field kinds and two windows. The separator line and the cells
    // added per row must keep to the same number.
    std::string out =
        "| key | entry field | check box | list | button | halt window | status window |\n"
        "|---|---|---|---|---|---|---|\n";
    // Rows come out in table order, which is also the order of Row.
    for (const Binding& b : kBindings) {
        out += "| ";
        out += b.key;
        // Writes the separator before the text, so the opening bar is written ahead of the key and
        // the closing one after the last cell.
        const auto cell = [&out](const Action& a) {
            out += " | ";
            out += Describe(a);
        };
        // NoField gets no column; its cells are None except for F1 and Ctrl-C, which act the same
        // in all columns.
        for (const KeyColumn column :
             {KeyColumn::Entry, KeyColumn::CheckBox, KeyColumn::List, KeyColumn::Button}) {
            cell(b.form[static_cast<std::size_t>(column)]);
        }
        cell(b.message);
        cell(b.notice);
        out += " |\n";
    }
    return out;
}

}  // namespace platform
