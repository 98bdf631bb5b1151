// SPDX-License-Identifier: MIT
#pragma once
// How a code page 437 glyph is shown when the locale cannot encode it (no
// UTF-8): line and block characters through the terminal's line-drawing set,
// everything else outside ASCII as an ASCII stand-in.

#include <cstdint>

namespace platform {

// The line-drawing code (the terminfo acsc letter: 'q' horizontal line, 'l'
// upper left corner, ...) that best draws the glyph, or 0 when there is none.
char AcsCode(std::uint8_t byte);

// A printable ASCII character that stands in for the glyph: the byte itself
// for printable ASCII, the base letter for accented letters, a look-alike
// for the rest.
char AsciiStandIn(std::uint8_t byte);

}  // namespace platform
