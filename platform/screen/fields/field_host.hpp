// SPDX-License-Identifier: MIT
#pragma once
// What a field of an open window works with: its window's place on the
// screen, the beep, and the typing mode the window's entry fields share.
// Positions given to a field and taken from it count inside the window.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/screen/screen.hpp"
#include "platform/screen/window_stack.hpp"

namespace platform {

// A field's name in its window: chosen by the window's definition, reported
// in completions, given to the window's operations. 0 names no field.
using FieldId = int;
inline constexpr FieldId kNoField = 0;

struct Position {
    int row, col;
};

// The rectangle of rows row1..row2 and columns col1..col2; empty when
// row2 < row1 or col2 < col1.
struct Area {
    int row1, col1, row2, col2;
    bool contains(Position p) const {
        return p.row >= row1 && p.row <= row2 && p.col >= col1 && p.col <= col2;
    }
};

// What a field's key or click comes to.
enum class FieldOutcome : std::uint8_t {
    None,
    Completed,  // the field completes; the cursor stays in it
};

class FieldHost {
  public:
    FieldHost(WindowStack& window_stack, int row, int col)
        : window_stack_(window_stack), row_(row), col_(col) {}

    Screen& screen() { return window_stack_.screen(); }
    int screenRow(int row) const { return row_ + row - 1; }
    int screenCol(int col) const { return col_ + col - 1; }

    // Writes bytes from a window position to the right, clipped at the
    // screen's edge.
    void put(int row, int col, std::string_view bytes, Attr attr) {
        screen().put(screenRow(row), screenCol(col), bytes, attr);
    }
    void set(int row, int col, Cell cell) {
        if (screen().contains(screenRow(row), screenCol(col))) {
            screen().at(screenRow(row), screenCol(col)) = cell;
        }
    }
    void beep() { window_stack_.beep(); }

    // Typing replaces instead of inserting; Insert toggles it.
    bool overwrite = false;

  private:
    WindowStack& window_stack_;
    int row_, col_;
};

// What a field kind need not do itself: take the cursor, complete when left,
// know when the cursor comes in, scroll with the wheel, have entries.
struct FieldBase {
    static constexpr bool takesCursor() { return true; }
    static constexpr bool completesWhenLeft() { return false; }
    void entered() {}
    void wheel(int /*lines*/) {}
    void select(std::size_t /*entry*/) {}
    std::size_t selected() const { return 0; }
};

}  // namespace platform
