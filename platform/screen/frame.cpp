// SPDX-License-Identifier: MIT
#include "platform/screen/frame.hpp"

#include <utility>

#include "platform/screen/glyphs.hpp"

namespace platform {

// Builds boxes, rules and centred texts as plain values for a window definition; nothing is drawn
// here. Ranges are 1-based and include both ends, and the sides stop one cell short of the
// corners.
std::vector<Paint> DoubleFrame(int rows, int cols, Attr attr) {
    using namespace glyph;
    return {
        Paint{2, 1, rows - 1, 1, kDoubleVertical, attr},
        Paint{2, cols, rows - 1, cols, kDoubleVertical, attr},
        Paint{1, 2, 1, cols - 1, kDoubleHorizontal, attr},
        Paint{rows, 2, rows, cols - 1, kDoubleHorizontal, attr},
        Paint{1, 1, 1, 1, kDoubleTopLeft, attr},
        Paint{1, cols, 1, cols, kDoubleTopRight, attr},
        Paint{rows, 1, rows, 1, kDoubleBottomLeft, attr},
        Paint{rows, cols, rows, cols, kDoubleBottomRight, attr},
    };
}

std::vector<Paint> DoubleRule(int row, int cols, Attr attr) {
    using namespace glyph;
    // The tees fall on cells that the frame's sides also cover, in columns 1 and cols.
    return {
        Paint{row, 2, row, cols - 1, kDoubleHorizontal, attr},
        Paint{row, 1, row, 1, kDoubleTeeRight, attr},
        Paint{row, cols, row, cols, kDoubleTeeLeft, attr},
    };
}

Text CentredText(int row, int cols, std::string text, Attr attr) {
    // 22 bytes in 64 columns start at (64 - 22) / 2 + 1 = 22. A text longer than cols can push the
    // column below 1.
    const int col = (cols - static_cast<int>(text.size())) / 2 + 1;
    return Text{row, col, std::move(text), attr};
}

}  // namespace platform
