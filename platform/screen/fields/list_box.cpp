// SPDX-License-Identifier: MIT
#include "platform/screen/fields/list_box.hpp"

#include <algorithm>
#include <string_view>

namespace platform {

// Keeps a highlight over a list of records and paints the rows in view. The state is two indexes,
// the highlighted entry and the first entry shown; moves, page turns and clicks on an entry change
// them and finish here, where both are pulled back into range. The records belong to the caller
// and can change between calls, so drawing and reading the selection come through here too, while
// the cursor and click code take the indexes as they were last left.
void ListBoxControl::clamp() {
    const std::size_t n = size();
    const std::size_t rows = pageRows();
    if (n == 0) {
        current_ = 0;
        top_ = 0;
        return;
    }
    current_ = std::min(current_, n - 1);
    // Keeps the last page full: 20 entries in 4 rows start at 16 at the latest. A list shorter
    // than the view starts at 0.
    const std::size_t max_top = n > rows ? n - rows : 0;
    top_ = std::min(top_, max_top);
    if (current_ < top_) {
        top_ = current_;
    } else if (current_ >= top_ + rows) {
        top_ = current_ - rows + 1;
    }
}

void ListBoxControl::select(std::size_t entry) {
    current_ = entry;
    clamp();
}

std::size_t ListBoxControl::selected() {
    clamp();
    return current_;
}

void ListBoxControl::moveBy(long delta) {
    if (delta < 0 && current_ < static_cast<std::size_t>(-delta)) {
        select(0);
    } else {
        // A negative step works by unsigned wraparound: 3 plus the converted -1 gives 2. Steps
        // that would pass below 0 were caught above.
        select(current_ + static_cast<std::size_t>(delta));
    }
}

// A page turn moves the view and the highlight by a page, so the highlight
// keeps its row unless the list's end stops it.
void ListBoxControl::page(int direction) {
    const std::size_t n = size();
    const std::size_t rows = pageRows();
    if (n == 0) {
        return;
    }
    if (direction > 0) {
        // This may overshoot, and the closing clamp corrects it: with 20 entries in 4 rows, a
        // start of 16 becomes 20 and returns to 16.
        top_ += rows;
        current_ = std::min(current_ + rows, n - 1);
    } else {
        top_ = top_ > rows ? top_ - rows : 0;
        current_ = current_ > rows ? current_ - rows : 0;
    }
    clamp();
}

void ListBoxControl::draw(FieldHost& host, bool) {
    clamp();
    const std::size_t n = size();
    const int first_col = host.screenCol(def_.col);
    // The visible columns of each row, written in one pass.
    const int first = std::max(first_col, 1);
    // Columns cut off at the left edge are skipped in the record too: a list starting at screen
    // column -1 draws from column 1 and drops two bytes.
    const int last = std::min(first_col + std::max(def_.cols, 0) - 1, kScreenCols);
    if (first > last) {
        return;
    }
    for (int r = 0; r < def_.rows; ++r) {
        const int row = host.screenRow(def_.row + r);
        if (row < 1 || row > kScreenRows) {
            continue;
        }
        const std::size_t idx = top_ + static_cast<std::size_t>(r);
        std::string_view text;
        Attr attr = def_.attr;
        if (idx < n) {
            text = (*def_.records)[idx];
            if (idx == current_) {
                attr = def_.highlight_attr;
            }
        }
        // The record's bytes, then blanks: two plain loops over the row.
        const std::size_t skip = static_cast<std::size_t>(first - first_col);
        const std::size_t width = static_cast<std::size_t>(last - first + 1);
        // Comparing first keeps the unsigned subtraction from wrapping when a record ends before
        // the visible columns.
        const std::size_t shown =
            text.size() > skip ? std::min(text.size() - skip, width) : std::size_t{0};
        Cell* cell = &host.screen().at(row, first);
        for (std::size_t i = 0; i < shown; ++i) {
            cell[i] = Cell{static_cast<std::uint8_t>(text[skip + i]), attr};
        }
        for (std::size_t i = shown; i < width; ++i) {
            cell[i] = Cell{' ', attr};
        }
    }
}

std::optional<Position> ListBoxControl::cursor() const {
    return Position{def_.row + static_cast<int>(current_ - top_), def_.col};
}

FieldOutcome ListBoxControl::act(FieldHost&, const Action& action) {
    const bool up = action.direction == Direction::Up;
    switch (action.kind) {
        case Action::Kind::Accept:
            return FieldOutcome::Completed;
        case Action::Kind::Move:
            if (action.direction == Direction::First) {
                select(0);
            } else if (action.direction == Direction::Last) {
                select(size() ? size() - 1 : 0);
            } else {
                moveBy(up ? -1 : 1);
            }
            break;
        case Action::Kind::Page:
            page(up ? -1 : 1);
            break;
        default:
            break;
    }
    return FieldOutcome::None;
}

FieldOutcome ListBoxControl::click(FieldHost&, Position at, MouseAction action) {
    const std::size_t idx = top_ + static_cast<std::size_t>(at.row - def_.row);
    // With 3 entries shown from the first, a click on the fourth row gives index 3 and leaves the
    // highlight alone.
    if (idx >= size()) {
        return FieldOutcome::None;
    }
    select(idx);
    return action == MouseAction::DoubleClick ? FieldOutcome::Completed : FieldOutcome::None;
}

}  // namespace platform
