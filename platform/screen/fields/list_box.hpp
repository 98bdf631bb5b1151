// SPDX-License-Identifier: MIT
#pragma once
// List box over an ordered list of records: one record per row, its first
// `cols` bytes shown, blank-padded. One current entry is highlighted; the
// list scrolls to keep it in view. Accept or a double click accepts the
// current entry, which completes the list. Drawing touches only the rows in
// view, so its cost does not grow with the list.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/key_bindings.hpp"

namespace platform {

// A list's records. A generation appends thousands of them a second; a deque
// takes each in blocks of its own, where a vector would move every record
// kept so far into fresh memory each time it grows.
using Records = std::deque<std::string>;

struct ListBox {
    FieldId id = kNoField;
    int row = 1, col = 1;
    int rows = 1, cols = 1;
    const Records* records = nullptr;
    Attr attr = 0x07;
    Attr highlight_attr = 0x70;
};

class ListBoxControl : public FieldBase {
  public:
    ListBoxControl(const ListBox& def) : def_(def) {}  // NOLINT: built from the variant

    FieldId id() const { return def_.id; }
    static constexpr KeyColumn keyColumn() { return KeyColumn::List; }
    static constexpr bool completesWhenLeft() { return true; }
    Area area() const {
        return {def_.row, def_.col, def_.row + def_.rows - 1, def_.col + def_.cols - 1};
    }

    void draw(FieldHost& host, bool focused);
    // At the start of the current entry's row.
    std::optional<Position> cursor() const;
    // Move and Page move the highlight; Accept completes the list.
    FieldOutcome act(FieldHost& host, const Action& action);
    // A click highlights the entry under it; a double click accepts it.
    FieldOutcome click(FieldHost& host, Position at, MouseAction action);
    void wheel(int lines) { moveBy(lines); }

    // The current entry, counted from 0; past the end it is the last.
    void select(std::size_t entry);
    std::size_t selected();

  private:
    std::size_t size() const { return def_.records ? def_.records->size() : 0; }
    std::size_t pageRows() const { return static_cast<std::size_t>(std::max(def_.rows, 1)); }
    void clamp();
    void moveBy(long delta);
    void page(int direction);

    ListBox def_;
    std::size_t current_ = 0;
    std::size_t top_ = 0;
};

}  // namespace platform
