// SPDX-License-Identifier: MIT
#include "platform/screen/placement.hpp"

#include "platform/screen/screen.hpp"

namespace platform {

// Centres the screen in a terminal and maps terminal cells back to it: screenRow and screenCol
// undo terminalRow and terminalCol, and give 0 outside the screen.
Placement Placement::of(int rows, int cols) {
    Placement p;
    p.fits = rows >= kMinRows && cols >= kMinCols;
    if (!p.fits)
        return p;
    p.omits_row = rows < kScreenRows;
    p.top = p.omits_row ? 0 : (rows - kScreenRows) / 2;
    p.left = (cols - kScreenCols) / 2;
    return p;
}

int Placement::screenRow(int terminal_row) const {
    if (!fits)
        return 0;
    int row = terminal_row - top + 1;
    // In 24 rows, terminal row 22 gives 23 and stays, while row 23 gives 24 and becomes 25.
    if (omits_row && row >= kOmittedRow)
        ++row;
    return row >= 1 && row <= kScreenRows ? row : 0;
}

int Placement::screenCol(int terminal_col) const {
    if (!fits)
        return 0;
    const int col = terminal_col - left + 1;
    return col >= 1 && col <= kScreenCols ? col : 0;
}

}  // namespace platform
