// SPDX-License-Identifier: MIT
#include "platform/terminal/colour_pairs.hpp"

#include <curses.h>

#include <algorithm>

namespace platform {

// Translates attribute bytes, foreground in the low four bits and background in the high four,
// into curses colours and video attributes. rendition() first resolves the byte for the mode, then
// finds or allocates a pair for the resulting colours. Pairs are not released, so a combination
// keeps its number.
int DosToCursesColour(int dos) {
    // DOS order: black, blue, green, cyan, red, magenta, brown, light grey.
    static constexpr int kCurses[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                       COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
    return kCurses[dos & 7] | (dos & 8);
}

Rendition ResolveAttr(Attr attr, ColourMode mode) {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x0F;
    Rendition r;
    switch (mode) {
        case ColourMode::Sixteen:
            r.fg = DosToCursesColour(fg);
            r.bg = DosToCursesColour(bg);
            break;
        case ColourMode::Eight:
            // Attribute 0x1F becomes white (7) on blue (4) with A_BOLD, and so shares its pair
            // with 0x17.
            r.fg = DosToCursesColour(fg & 7);
            r.bg = DosToCursesColour(bg & 7);
            if (fg & 8)
                r.attrs |= A_BOLD;
            break;
        case ColourMode::Mono:
            if (fg & 8)
                r.attrs |= A_BOLD;
            if (bg != 0)
                r.attrs |= A_REVERSE;
            break;
    }
    return r;
}

// Pair 0 is the default, so a terminal with 64 pairs allows 1 to 63.
ColourPairs::ColourPairs(ColourMode mode, int terminal_pairs)
    : mode_(mode), limit_(std::min(256, terminal_pairs - 1)) {}

Rendition ColourPairs::rendition(Attr attr) {
    Rendition r = ResolveAttr(attr, mode_);
    // Mono leaves fg and bg at -1, which would index outside the table below.
    if (mode_ == ColourMode::Mono)
        return r;
    short& pair = pair_of_[static_cast<std::size_t>(r.fg * 16 + r.bg)];
    if (pair == 0 && next_ <= limit_) {
        pair = static_cast<short>(next_++);
        init_pair(pair, static_cast<short>(r.fg), static_cast<short>(r.bg));
    }
    r.pair = pair;  // stays 0 (default colours) once the terminal's pairs run out
    return r;
}

}  // namespace platform
