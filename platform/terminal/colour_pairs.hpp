// SPDX-License-Identifier: MIT
#pragma once
// Turns DOS attribute bytes into curses rendition: a colour pair (allocated
// the first time a colour combination is used) and video attributes.

#include <array>
#include <cstdint>

#include "platform/screen/screen.hpp"

namespace platform {

// What the terminal can show: 16 colours, 8 colours (bright foreground as
// bold, bright background dropped), or none (background as reverse video).
enum class ColourMode : std::uint8_t { Sixteen, Eight, Mono };

// The curses number (red=1, green=2, yellow=3, blue=4, ...) of a DOS colour
// number (blue=1, green=2, cyan=3, red=4, ...); the bright bit (8) is kept.
int DosToCursesColour(int dos);

struct Rendition {
    unsigned attrs = 0;  // curses video attributes (A_BOLD, A_REVERSE)
    short pair = 0;      // curses colour pair, 0 for the terminal's default
    int fg = -1;         // curses colour numbers that the pair holds
    int bg = -1;
};

// The colour and video attributes of a DOS attribute byte in a given mode,
// before any pair is allocated.
Rendition ResolveAttr(Attr attr, ColourMode mode);

// Allocates colour pairs 1, 2, ... as colour combinations are first used,
// at most 256 of them and never more than the terminal has.
class ColourPairs {
  public:
    ColourPairs(ColourMode mode, int terminal_pairs);

    ColourMode mode() const { return mode_; }
    // The rendition of an attribute; allocates its pair on first use.
    Rendition rendition(Attr attr);

  private:
    ColourMode mode_;
    int limit_;  // highest pair number that may be allocated
    int next_ = 1;
    std::array<short, 256> pair_of_{};  // by curses fg * 16 + bg; 0: none yet
};

}  // namespace platform
