// SPDX-License-Identifier: MIT
#pragma once
// Mouse reports of xterm's SGR mode (1006): ESC [ < b ; x ; y M for a press,
// ... m for a release. curses folds several reports that arrive in one read
// into one event (a quick double click loses its second press), so the
// terminal reads these reports itself.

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

}  // namespace platform
