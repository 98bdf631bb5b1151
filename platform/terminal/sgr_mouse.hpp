// SPDX-License-Identifier: MIT
#pragma once
// Mouse reports of xterm's SGR mode (1006): ESC [ < b ; x ; y M for a press,
// ... m for a release; and of its first encoding, ESC [ M b x y.

#include <optional>
#include <string_view>

namespace platform {

struct SgrMouse {
    enum class Kind { LeftPress, WheelUp, WheelDown, Other } kind = Kind::Other;
    int row = 0;  // terminal row and column, from 1
    int col = 0;
};

// Parses what follows ESC [ <, up to and including the final M or m.
// nullopt when it is not a well-formed report.
std::optional<SgrMouse> ParseSgrMouse(std::string_view body);

// Parses the three bytes that follow ESC [ M in xterm's first encoding
// (button, column and row, each offset by 32), which terminals without the
// SGR mode send.
std::optional<SgrMouse> ParseX10Mouse(std::string_view body);

}  // namespace platform
