// SPDX-License-Identifier: MIT
#pragma once
// The virtual DOS text screen: 25 rows by 80 columns of cells, each a code
// page 437 byte and an attribute byte (background in the high four bits,
// foreground in the low four, DOS colour numbers). Rows and columns count
// from 1 everywhere in this layer.

#include <array>
#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

using Attr = std::uint8_t;

struct Cell {
    std::uint8_t ch = ' ';
    Attr attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
  public:
    Screen();

    Cell& at(int row, int col);
    const Cell& at(int row, int col) const;
    bool contains(int row, int col) const;

    // Writes bytes from (row, col) to the right, clipped at the screen's edge.
    void put(int row, int col, std::string_view bytes, Attr attr);
    // Fills the rectangle of rows row1..row2 and columns col1..col2.
    void fill(int row1, int col1, int row2, int col2, std::uint8_t ch, Attr attr);
    void clear(Attr attr = 0x07);

    // The text cursor; hidden when cursor_shown is false.
    int cursor_row = 1;
    int cursor_col = 1;
    bool cursor_shown = false;

    // Bytes of one row, for tests and diagnostics.
    std::string_view rowBytes(int row) const;

  private:
    std::array<Cell, kScreenRows * kScreenCols> cells_;
    mutable std::array<char, kScreenCols> row_buf_{};
};

}  // namespace platform
