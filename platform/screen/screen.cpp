// SPDX-License-Identifier: MIT
#include "platform/screen/screen.hpp"

#include <algorithm>
#include <cassert>

namespace platform {

// Keeps the cells row after row in one flat array that at() indexes from positions counted from 1.
// put and fill clip first and then write through at(), while clear overwrites the array directly
// and leaves the cursor fields alone.
Screen::Screen() {
    clear();
}

Cell& Screen::at(int row, int col) {
    // Callers must stay in range; (25, 80) is index 1999, the last cell.
    assert(contains(row, col));
    return cells_[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

const Cell& Screen::at(int row, int col) const {
    assert(contains(row, col));
    return cells_[static_cast<std::size_t>((row - 1) * kScreenCols + (col - 1))];
}

bool Screen::contains(int row, int col) const {
    return row >= 1 && row <= kScreenRows && col >= 1 && col <= kScreenCols;
}

void Screen::put(int row, int col, std::string_view bytes, Attr attr) {
    if (row < 1 || row > kScreenRows) {
        return;
    }
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int c = col + static_cast<int>(i);
        if (c > kScreenCols) {
            break;
        }
        // A start left of the screen drops leading bytes: from col -1, the third byte lands in
        // column 1.
        if (c >= 1) {
            at(row, c) = Cell{static_cast<std::uint8_t>(bytes[i]), attr};
        }
    }
}

void Screen::fill(int row1, int col1, int row2, int col2, std::uint8_t ch, Attr attr) {
    row1 = std::max(row1, 1);
    col1 = std::max(col1, 1);
    row2 = std::min(row2, kScreenRows);
    col2 = std::min(col2, kScreenCols);
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            at(r, c) = Cell{ch, attr};
        }
    }
}

void Screen::clear(Attr attr) {
    cells_.fill(Cell{' ', attr});
}

std::string_view Screen::rowBytes(int row) const {
    for (int c = 1; c <= kScreenCols; ++c) {
        row_buf_[static_cast<std::size_t>(c - 1)] = static_cast<char>(at(row, c).ch);
    }
    // The view points into row_buf_, so the next rowBytes call on this screen overwrites what it
    // shows.
    return std::string_view(row_buf_.data(), row_buf_.size());
}

}  // namespace platform
