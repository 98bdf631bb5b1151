// SPDX-License-Identifier: MIT
// Double clicks, as both terminal backends tell them: a second press on the
// same cell within the double-click time.

#include "platform/screen/click_counter.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(ClickCounter, ASecondPressSoonOnTheSameCellIsADoubleClick) {
    struct Press {
        int row, col;
        std::chrono::milliseconds at;
        bool told_double;
        MouseAction is;
    };
    const ClickCounter::Clock::time_point t0{};
    constexpr auto kClick = MouseAction::Click, kDouble = MouseAction::DoubleClick;
    const std::vector<Press> presses = {
        {3, 4, 0ms, false, kClick},     {3, 4, 100ms, false, kDouble},
        {3, 4, 200ms, false, kClick},   // a third starts over
        {3, 4, 600ms, false, kDouble},  // 400 ms after it: still in time
        {3, 4, 1000ms, false, kClick},  {3, 4, 1401ms, false, kClick},  // past the time
        {3, 5, 1500ms, false, kClick},                                  // another cell
        {4, 5, 1550ms, false, kClick},                                  // another row
        {4, 5, 1600ms, false, kDouble}, {9, 9, 5000ms, true, kDouble},  // the system says so
        {9, 9, 5010ms, false, kClick},                                  // and that was the second
    };
    ClickCounter clicks;
    for (const Press& p : presses) {
        SCOPED_TRACE(p.at.count());
        EXPECT_EQ(clicks.press(p.row, p.col, t0 + p.at, p.told_double), p.is);
    }
}

}  // namespace
}  // namespace platform
