// SPDX-License-Identifier: MIT
// Where the screen stands in terminals of several sizes, and which screen
// cell a terminal cell shows (the way clicks are mapped).

#include "platform/screen/placement.hpp"

#include <gtest/gtest.h>

namespace {

using platform::Placement;

TEST(Placement, CentredInALargerTerminal) {
    const Placement p = Placement::of(30, 100);
    ASSERT_TRUE(p.fits);
    EXPECT_FALSE(p.omits_row);
    EXPECT_EQ(p.terminalRow(1), 2);
    EXPECT_EQ(p.terminalRow(25), 26);
    EXPECT_EQ(p.terminalCol(1), 10);
    EXPECT_EQ(p.terminalCol(80), 89);
    EXPECT_TRUE(p.shows(24));
    EXPECT_EQ(p.screenRow(1), 0);
    EXPECT_EQ(p.screenRow(2), 1);
    EXPECT_EQ(p.screenRow(26), 25);
    EXPECT_EQ(p.screenRow(27), 0);
    EXPECT_EQ(p.screenCol(9), 0);
    EXPECT_EQ(p.screenCol(10), 1);
    EXPECT_EQ(p.screenCol(89), 80);
    EXPECT_EQ(p.screenCol(90), 0);
}

// Exactly 24 rows: rows 1 to 23 in the terminal's rows 0 to 22, row 25 in
// its last row; row 24 is not shown. Columns are centred as ever.
TEST(Placement, OneRowShortLeavesOutRow24) {
    for (const int cols : {80, 101}) {
        SCOPED_TRACE(cols);
        const Placement p = Placement::of(24, cols);
        ASSERT_TRUE(p.fits);
        EXPECT_TRUE(p.omits_row);
        EXPECT_EQ(p.left, (cols - 80) / 2);
        for (int row = 1; row <= 23; ++row) {
            EXPECT_TRUE(p.shows(row));
            EXPECT_EQ(p.terminalRow(row), row - 1);
            EXPECT_EQ(p.screenRow(row - 1), row);
        }
        EXPECT_FALSE(p.shows(24));
        EXPECT_TRUE(p.shows(25));
        EXPECT_EQ(p.terminalRow(25), 23);
        EXPECT_EQ(p.screenRow(23), 25);
        EXPECT_EQ(p.screenRow(24), 0);
        EXPECT_EQ(p.screenRow(-1), 0);
    }
}

TEST(Placement, SmallerTerminalsCannotShowIt) {
    for (const auto& [rows, cols] : {std::pair{23, 80}, {24, 79}, {20, 70}, {0, 0}}) {
        const Placement p = Placement::of(rows, cols);
        EXPECT_FALSE(p.fits) << cols << "x" << rows;
        EXPECT_FALSE(p.shows(1));
        EXPECT_EQ(p.screenRow(0), 0);
        EXPECT_EQ(p.screenCol(0), 0);
    }
}

}  // namespace
