// SPDX-License-Identifier: MIT
#pragma once
// Where the screen stands in a terminal of a given size. In a terminal
// larger than the screen it stands centred. Most terminals open at 80x24:
// in one of exactly 24 rows the screen is shown without its row 24, which
// holds only the background on every screen (every window lies in rows 1
// to 23), so rows 1 to 23 fill the terminal's first rows and row 25 its
// last. A smaller terminal cannot show the screen.
//
// Terminal rows and columns count from 0 here, as the terminals' own
// interfaces do; the screen's count from 1.

namespace platform {

// The row left out in a terminal that is one row short.
inline constexpr int kOmittedRow = 24;

struct Placement {
    bool fits = false;
    bool omits_row = false;  // kOmittedRow is not shown
    int top = 0;             // terminal row of the screen's row 1
    int left = 0;            // terminal column of its column 1

    // The placement in a terminal of rows by cols.
    static Placement of(int rows, int cols);
    // The smallest terminal that shows the screen.
    static constexpr int kMinRows = 24;
    static constexpr int kMinCols = 80;

    // Whether the screen row stands in the terminal.
    bool shows(int row) const { return fits && !(omits_row && row == kOmittedRow); }
    // The terminal row and column of a screen cell (rows that are shown).
    int terminalRow(int row) const {
        return top + row - 1 - (omits_row && row > kOmittedRow ? 1 : 0);
    }
    int terminalCol(int col) const { return left + col - 1; }
    // The screen row and column at a terminal cell; 0 outside the screen.
    int screenRow(int terminal_row) const;
    int screenCol(int terminal_col) const;
};

}  // namespace platform
