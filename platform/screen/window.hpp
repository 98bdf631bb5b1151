// SPDX-License-Identifier: MIT
#pragma once
// Windows opened over the screen from a definition, with fields bound to the
// caller's variables, and the event loop that reports completed fields.
//
// A definition reads like a layout table: the window's position and size,
// painted areas, fixed texts and fields. Positions inside a window count from
// 1 at its top-left corner. The order of the fields is the order in which the
// cursor moves; each field is named by the id its definition gives it, and
// completions and the window's operations use those ids.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/screen/fields/button.hpp"
#include "platform/screen/fields/check_box.hpp"
#include "platform/screen/fields/entry_field.hpp"
#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/fields/list_box.hpp"
#include "platform/screen/fields/text_area.hpp"
#include "platform/screen/key_bindings.hpp"
#include "platform/screen/screen.hpp"
#include "platform/screen/window_stack.hpp"

namespace platform {

// An area of the window filled with one character.
struct Paint {
    int row1, col1, row2, col2;
    std::uint8_t ch;
    Attr attr;
};

// A fixed text (prompt, label, title): code page 437 bytes.
struct Text {
    int row, col;
    std::string text;
    Attr attr;
};

using Field = std::variant<EntryField, CheckBox, ListBox, Button, TextArea>;

struct WindowDef {
    int row, col;    // top-left corner on the screen
    int rows, cols;  // size
    std::vector<Paint> paint = {};
    std::vector<Text> texts = {};
    std::vector<Field> fields = {};
    KeyMap keys = KeyMap::Form;
    // A message window's text: the field that Up, Down, PgUp, PgDn and the
    // wheel scroll wherever the cursor stands.
    FieldId message = kNoField;
};

// What the event loop reports: the field the user completed and the field
// where the cursor now stands, by their ids (kNoField when a notice window
// closes, or when no field holds the cursor).
struct Completion {
    FieldId completed;
    FieldId current;
};

// An open window. Opening saves the cells under it and paints it; closing
// (the destructor) gives them back. Windows nest in any order of lifetime
// that C++ scopes give. The cursor starts in the first field that takes it.
//
// The window checks that its fields' ids are set and distinct, and that
// every id it is asked to act on names one of them; where one does not, the
// program stops with a message naming the id.
class Window {
  public:
    Window(WindowStack& window_stack, WindowDef def);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Waits until the user completes a field. Keys and mouse act on the
    // fields meanwhile; what each key does is bound in key_bindings.cpp.
    Completion run();

    // Redraws every field (or one) from its variable.
    void redisplay();
    void redisplayField(FieldId field);

    // Puts the cursor on a field.
    void moveTo(FieldId field);
    FieldId currentField() const;

    // The current entry of a list field, counted from 0; the list scrolls to
    // show it. highlighted() is 0 for an empty list; on a list whose records
    // have shrunk it first moves the highlight back onto the last entry,
    // hence not const.
    void highlight(FieldId field, std::size_t entry);
    std::size_t highlighted(FieldId field);

    // Checks that each of the ids names a field of this window: the ids its
    // owner acts on when they complete.
    void expectFields(std::initializer_list<FieldId> ids) const;

    const WindowDef& definition() const;
    WindowStack& windowStack();

  private:
    // An open window's field: its definition with the state it keeps while
    // the window is open, one alternative per field kind. A kind of Field
    // without a control here, or a control that lacks an operation the
    // window visits, does not compile.
    using Control = std::variant<EntryFieldControl, CheckBoxControl, ListBoxControl, ButtonControl,
                                 TextAreaControl>;

    int count() const { return static_cast<int>(fields_.size()); }
    Control& at(int index) { return fields_[static_cast<std::size_t>(index)]; }
    const Control& at(int index) const { return fields_[static_cast<std::size_t>(index)]; }

    FieldId idOf(int index) const;
    int indexOf(FieldId id) const;
    // The index of a field the caller names; the program stops when the
    // window has none of that id.
    int require(FieldId id) const;
    bool takesCursor(int index) const;
    bool completesWhenLeft(int index) const;

    void checkIds() const;
    void paintFrame();
    void draw(int index);
    void placeCursor();
    void focus(int index);
    int step(int from, int direction, bool wrap) const;
    Completion completion(int completed) const { return {idOf(completed), idOf(current_)}; }
    std::optional<Completion> moveFocus(int target, bool completes);

    std::optional<Completion> onKey(const Event& e);
    std::optional<Completion> onMouse(const Event& e);
    std::optional<Completion> byField(int index, FieldOutcome outcome);
    int fieldAt(int row, int col) const;

    WindowStack& window_stack_;
    WindowDef def_;
    FieldHost host_;
    std::vector<Control> fields_;
    int current_ = -1;                   // index of the field with the cursor; -1 when none
    std::optional<Completion> pending_;  // a second completion of one click
};

}  // namespace platform
