#pragma once
// Windows opened over the screen from a definition, with numbered fields
// bound to the caller's variables, and the event loop that reports completed
// fields.
//
// A definition reads like a layout table: the window's position and size,
// painted areas, fixed texts and fields. Positions inside a window count from
// 1 at its top-left corner. Fields are numbered from 1 in definition order,
// which is also the order in which the cursor moves.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/screen/console.hpp"
#include "platform/screen/screen.hpp"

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

// Entry field with picture sN: shows `width` columns of a blank-padded text
// variable. *value keeps its length; the user types at most `capacity`
// characters (never more than value->size()), scrolling within the columns
// shown. Typing inserts (Insert toggles overwrite).
struct EntryField {
    int row, col;
    int width;
    std::string* value;
    std::size_t capacity;
    Attr attr;
    Attr focusAttr;
};

// Check box: a four-character mark "[√] " or "[ ] " at (row, col), the label
// after it. Toggling flips *value between 1 and 0.
struct CheckBox {
    int row, col;
    std::uint8_t* value;
    std::string label;
    Attr attr;
    Attr focusAttr;
};

// List box over an ordered list of records: one record per row, its first
// `cols` bytes shown (blank-padded). One current entry is highlighted; the
// list scrolls to keep it in view.
struct ListBox {
    int row, col;
    int rows, cols;
    const std::vector<std::string>* records;
    Attr attr;
    Attr highlightAttr;
};

// Button: "|" in the caption ends a line and is not shown.
// width 0 means the width of the caption's longest line.
struct Button {
    int row, col;
    std::string caption;
    Attr attr;
    Attr focusAttr;
    int width = 0;
};

using Field = std::variant<EntryField, CheckBox, ListBox, Button>;

struct WindowDef {
    int row, col;    // top-left corner on the screen
    int rows, cols;  // size
    std::vector<Paint> paint;
    std::vector<Text> texts;
    std::vector<Field> fields;
};

// What the event loop reports: the field the user completed and the field
// where the cursor now stands (both numbered from 1).
struct Completion {
    int completed;
    int current;
};

// An open window. Opening saves the cells under it and paints it; closing
// (the destructor) gives them back. Windows nest in any order of lifetime
// that C++ scopes give.
class Window {
  public:
    Window(Console& console, WindowDef def);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Waits until the user completes a field. Keys and mouse act on the
    // fields meanwhile; F1 beeps.
    Completion run();

    // Redraws every field (or one) from its variable.
    void redisplay();
    void redisplayField(int field);

    // Puts the cursor on a field.
    void moveTo(int field);
    int currentField() const;

    // The current entry of a list field, counted from 0; the list scrolls to
    // show it. highlighted() is 0 for an empty list.
    void highlight(int field, std::size_t entry);
    std::size_t highlighted(int field) const;

    const WindowDef& definition() const;
    Console& console();

  private:
    struct Impl;
    Impl* impl_;
};

}  // namespace platform
