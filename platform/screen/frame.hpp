// SPDX-License-Identifier: MIT
#pragma once
// Frames drawn with code page 437's double lines, as paint of a window
// definition: positions count inside the window.

#include <string>
#include <vector>

#include "platform/screen/window.hpp"

namespace platform {

// A double-line box around the window's rows 1..rows and columns 1..cols.
std::vector<Paint> DoubleFrame(int rows, int cols, Attr attr);

// A double line across row `row` of a double frame `cols` wide, joined to
// its sides.
std::vector<Paint> DoubleRule(int row, int cols, Attr attr);

// A text centred on row `row` of a window `cols` wide (an odd blank left
// over goes to the right).
Text CentredText(int row, int cols, std::string text, Attr attr);

}  // namespace platform
