// SPDX-License-Identifier: MIT
// Mouse reports as the terminal sends them, well-formed and not.

#include "platform/terminal/sgr_mouse.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

using Kind = SgrMouse::Kind;

TEST(ParseSgrMouse, ReadsButtonPositionAndPressOrRelease) {
    struct Case {
        const char* body;
        Kind kind;
        int row, col;
    };
    const Case cases[] = {
        {"0;20;13M", Kind::LeftPress, 13, 20},    {"0;20;13m", Kind::Other, 13, 20},  // release
        {"16;1;1M", Kind::LeftPress, 1, 1},        // with Control
        {"64;300;200M", Kind::WheelUp, 200, 300},  // beyond column 223: SGR's reason to be
        {"65;5;6M", Kind::WheelDown, 6, 5},       {"2;5;6M", Kind::Other, 6, 5},  // right button
        {"32;5;6M", Kind::Other, 6, 5},  // motion with the left button held
    };
    for (const Case& c : cases) {
        const auto m = ParseSgrMouse(c.body);
        ASSERT_TRUE(m) << c.body;
        EXPECT_EQ(m->kind, c.kind) << c.body;
        EXPECT_EQ(m->row, c.row) << c.body;
        EXPECT_EQ(m->col, c.col) << c.body;
    }
}

TEST(ParseSgrMouse, RefusesMalformedReports) {
    for (const char* body : {"", "M", "0;20M", "0;20;13", "0;20;13;4M", "0;;13M", "a;1;1M",
                             "0;0;1M", "0;1;0M", "-1;1;1M", "0;1;1xM", "0;99999999999;1M"}) {
        EXPECT_FALSE(ParseSgrMouse(body)) << '"' << body << '"';
    }
}

}  // namespace
}  // namespace platform
