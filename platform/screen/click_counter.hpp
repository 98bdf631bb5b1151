// SPDX-License-Identifier: MIT
#pragma once
// Tells a double click from a click, for both terminal backends: a second
// press on the same screen cell soon after the first is a double click; a
// third starts over.

#include <chrono>
#include <optional>

#include "platform/screen/terminal.hpp"

namespace platform {

class ClickCounter {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kDoubleClickTime = std::chrono::milliseconds(400);

    // A press of the left button on a screen cell. `told_double`: the
    // system itself reports the press as the second of a double click.
    MouseAction press(int row, int col, Clock::time_point now = Clock::now(),
                      bool told_double = false);

  private:
    struct Click {
        int row, col;
        Clock::time_point at;
    };
    std::optional<Click> last_;  // the last single click
};

}  // namespace platform
