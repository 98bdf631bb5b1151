// SPDX-License-Identifier: MIT
#pragma once
// What every key does, by the kind of field the cursor stands in: the one
// key table of the window service. The window's loop is the only reader of
// keys; it looks each one up here and carries the action out.
//
// Forms and dialogs (KeyMap::Form):
//
// | key        | entry field       | check box     | list            | button     |
// |------------|-------------------|---------------|-----------------|------------|
// | Tab        | leave, next field | next field    | leave, next     | next field |
// | Shift-Tab  | leave, previous   | previous      | leave, previous | previous   |
// | Enter      | leave, next field | next field    | accept (stays)  | press      |
// | Down / Up  | leave, next/prev  | next/prev     | move highlight  | next/prev  |
// | Space      | types a blank     | toggle        | nothing         | press      |
// | Left, Right, Backspace, Delete, Insert | edit | nothing | nothing   | nothing    |
// | Home / End | edit              | nothing       | first/last      | nothing    |
// | PgUp/PgDn  | nothing           | nothing       | a page          | nothing    |
// | a character| types it          | nothing       | nothing         | nothing    |
//
// Tab and Shift-Tab wrap from the last field to the first and back; Down and
// Up stop at the ends. F1 beeps everywhere and does nothing else; Esc does
// nothing.
//
// Message windows (KeyMap::Message, the halt window): Tab, Shift-Tab, Left
// and Right move among the buttons, wrapping; Enter or Space presses the one
// under the cursor; Up, Down, PgUp and PgDn scroll the message.
//
// Notice windows (KeyMap::Notice, the System status window): any key but F1
// closes the window.

#include <cstdint>

#include "platform/screen/terminal.hpp"

namespace platform {

enum class KeyMap : std::uint8_t { Form, Message, Notice };

// The columns of the table: each field kind names its own.
enum class KeyColumn : std::uint8_t { Entry, CheckBox, List, Button, Text };

enum class KeyAction : std::uint8_t {
    None,
    Beep,           // F1
    NextField,      // the next field that takes the cursor, wrapping
    PreviousField,  // the previous one, wrapping
    FieldBelow,     // the next one; none past the last
    FieldAbove,     // the previous one; none before the first
    Complete,       // the field completes and the cursor stays: press, accept
    Field,          // the field's own: typing, editing, toggling, moving
    ScrollMessage,  // the window's message scrolls, wherever the cursor is
    Close,          // the window's loop ends
};

KeyAction ActionOf(KeyMap map, KeyColumn column, const Event& key);

}  // namespace platform
