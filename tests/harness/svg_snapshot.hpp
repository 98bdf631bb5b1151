// SPDX-License-Identifier: MIT
#pragma once
// A terminal's screen as an SVG picture, for documents: each cell's
// background, its character in a monospace font and its colour, the cursor
// where it shows. The line and block characters (the code page 437 box
// drawing and blocks) are drawn as shapes, so that they join from cell to
// cell whatever font the viewer has. The same screen gives the same bytes.

#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"

namespace harness {

// What a picture is made from: the cells row by row, and the cursor.
struct ScreenCells {
    int rows = 0;
    int cols = 0;
    std::vector<CellView> cells;  // rows * cols, row by row
    int cursor_row = 0;           // from 1, as TerminalSession counts
    int cursor_col = 0;
    bool cursor_visible = false;

    const CellView& at(int row, int col) const {
        return cells[static_cast<std::size_t>((row - 1) * cols + (col - 1))];
    }
};

ScreenCells CaptureScreen(const TerminalSession& session);

// The picture, with cells of 10 by 20 pixels. Palette indexes 0 to 15 are
// the VGA colours of a DOS text screen; the default foreground is light
// grey, the default background black.
std::string SvgSnapshot(const ScreenCells& screen);

}  // namespace harness
