// SPDX-License-Identifier: MIT
#include "platform/screen/fields/text_area.hpp"

#include <algorithm>

#include "platform/screen/glyphs.hpp"

namespace platform {

// Shows a few rows of a longer list of lines and remembers in top_ which line comes first. Key
// actions and the wheel move top_ through scroll, and draw clamps it again before painting. Both
// use the bound worked out here: 10 lines in 4 rows give 6, and lines that fit, or none, give 0.
std::size_t TextAreaControl::maxTop() const {
    const std::size_t n = def_.lines ? def_.lines->size() : 0;
    const std::size_t rows = static_cast<std::size_t>(std::max(def_.rows, 1));
    return n > rows ? n - rows : 0;
}

void TextAreaControl::scroll(long by) {
    if (by < 0) {
        // top_ is unsigned, so the step is capped at top_ itself; a larger one would wrap round.
        top_ -= std::min(top_, static_cast<std::size_t>(-by));
    } else {
        top_ = std::min(top_ + static_cast<std::size_t>(by), maxTop());
    }
}

void TextAreaControl::draw(FieldHost& host, bool) {
    // The lines are held by pointer, so their number can change between a scroll and a draw.
    top_ = std::min(top_, maxTop());
    const std::size_t cols = static_cast<std::size_t>(std::max(def_.cols, 0));
    for (int r = 0; r < def_.rows; ++r) {
        const std::size_t idx = top_ + static_cast<std::size_t>(r);
        std::string line;
        if (def_.lines && idx < def_.lines->size()) {
            line = (*def_.lines)[idx].substr(0, cols);
        }
        line.resize(cols, ' ');
        host.put(def_.row + r, def_.col, line, def_.attr);
    }
    if (def_.marks) {
        const int mark_col = def_.col + def_.cols + 1;
        // Without lines above, a blank is set, which wipes an arrow left by an earlier draw.
        host.set(def_.row, mark_col,
                 Cell{top_ > 0 ? glyph::kArrowUp : std::uint8_t(' '), def_.attr});
        host.set(def_.row + def_.rows - 1, mark_col,
                 Cell{top_ < maxTop() ? glyph::kArrowDown : std::uint8_t(' '), def_.attr});
    }
}

FieldOutcome TextAreaControl::act(FieldHost&, const Action& action) {
    const bool up = action.direction == Direction::Up;
    const bool line =
        action.kind == Action::Kind::Move && (up || action.direction == Direction::Down);
    if (line) {
        scroll(up ? -1 : 1);
    } else if (action.kind == Action::Kind::Page) {
        const long page = std::max(def_.rows, 1);
        scroll(up ? -page : page);
    }
    return FieldOutcome::None;
}

}  // namespace platform
