// SPDX-License-Identifier: MIT
#pragma once
// The key bindings: what every key does, by the kind of window and the kind
// of field under the cursor. The table in key_bindings.cpp is the one place
// where a key is bound; README.md shows it as KeyTableMarkdown() renders it.
//
// The terminal only decodes its input into keys (Key). The window's loop
// looks each key up here and carries the action out: it moves the cursor
// itself, and hands every other action to the field, which alone decides
// what the action means for it.

#include <cstdint>
#include <string>

#include "platform/screen/terminal.hpp"

namespace platform {

// The kinds of window: forms and dialogs; message windows (the halt
// window), whose keys scroll the message wherever the cursor stands; notice
// windows (the status window), which any key closes.
enum class KeyMap : std::uint8_t { Form, Message, Notice };

// The columns of a form's table: each field kind names its own; NoField when
// no field holds the cursor.
enum class KeyColumn : std::uint8_t { Entry, CheckBox, List, Button, NoField };

enum class Direction : std::uint8_t { Up, Down, First, Last };

// What an entry field's key does to its text or its caret.
enum class Edit : std::uint8_t {
    Type,  // Action::ch at the caret
    CaretLeft,
    CaretRight,
    CaretHome,
    CaretEnd,
    DeleteBefore,     // the character before the caret
    DeleteAt,         // the character under the caret
    ToggleOverwrite,  // typing replaces instead of inserting, or back
};

struct Action {
    enum class Kind : std::uint8_t {
        None,
        EndProgram,  // done by the terminal as it reads the key (EndsProgram)
        Beep,
        Close,  // the window's loop ends
        // The window's own: the cursor moves.
        NextField,      // the next field that takes the cursor, wrapping
        PreviousField,  // the previous one, wrapping
        FieldBelow,     // the next one; none past the last
        FieldAbove,     // the previous one; none before the first
        // The field's own.
        Toggle,
        Press,
        Accept,  // the current entry
        Move,    // by a line, or to the first or last: `direction`
        Page,    // by a page, Up or Down: `direction`
        Edit,    // `edit`
    };
    Kind kind = Kind::None;
    Direction direction = Direction::Down;
    Edit edit = Edit::Type;
    std::uint8_t ch = 0;  // Edit::Type: the code page 437 byte typed
    // Move and Page in a message window: for the message, not for the field
    // under the cursor.
    bool on_message = false;

    friend bool operator==(const Action&, const Action&) = default;
};

// The action of a key in a window of a kind, the cursor in a field of a kind.
Action ActionOf(KeyMap map, KeyColumn column, const Event& key);

// Whether a key ends the program (Ctrl-C). It does so in every window and
// while no window waits (a generation), so the terminal carries it out as it
// reads it, and no window sees it.
bool EndsProgram(const Event& key);

// The table as a Markdown table for README.md: a row per key, a column per
// field kind and for the halt and status windows.
std::string KeyTableMarkdown();

}  // namespace platform
