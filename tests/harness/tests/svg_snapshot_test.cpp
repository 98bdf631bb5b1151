// SPDX-License-Identifier: MIT
// The SVG picture of a screen: colours as the terminal shows them, text
// placed cell by cell and escaped, and the line and block characters drawn
// as shapes that join from cell to cell. The shapes are checked by painting
// the picture's rectangles into pixels.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/harness/svg_snapshot.hpp"

namespace {

using harness::CellView;
using harness::ScreenCells;
using harness::SvgSnapshot;

// A screen of one row, a cell for each character of text (UTF-8), all in
// the colours given.
ScreenCells Row(const std::vector<std::string>& chars, int fg = 7, int bg = 0) {
    ScreenCells screen;
    screen.rows = 1;
    screen.cols = static_cast<int>(chars.size());
    for (const std::string& c : chars)
        screen.cells.push_back(CellView{c, fg, bg, false, false});
    return screen;
}

// The pixels that the rectangles of one colour cover, in a picture of
// cells of 10x20 pixels.
class Pixels {
  public:
    Pixels(const std::string& svg, const std::string& fill) {
        static const std::regex kRect(
            R"re(<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9A-F]{6})"/>)re");
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), kRect);
             it != std::sregex_iterator(); ++it) {
            const std::smatch& m = *it;
            if (m[5] != fill)
                continue;
            const int x = std::stoi(m[1]), y = std::stoi(m[2]);
            for (int i = 0; i < std::stoi(m[3]); ++i) {
                for (int j = 0; j < std::stoi(m[4]); ++j)
                    on_[{x + i, y + j}] = true;
            }
        }
    }
    bool at(int x, int y) const { return on_.count({x, y}) != 0; }
    // Whether every pixel of the row y from x0 to x1 (not included) is on.
    bool row(int y, int x0, int x1) const {
        for (int x = x0; x < x1; ++x) {
            if (!at(x, y))
                return false;
        }
        return true;
    }
    bool column(int x, int y0, int y1) const {
        for (int y = y0; y < y1; ++y) {
            if (!at(x, y))
                return false;
        }
        return true;
    }

  private:
    std::map<std::pair<int, int>, bool> on_;
};

TEST(SvgSnapshot, ColoursAreTheTerminalsAndTextIsPlacedAndEscaped) {
    ScreenCells screen = Row({"a", "<", "&", " ", "b"}, 4, 6);  // blue on cyan
    screen.cells[4].bold = true;                                // bright
    screen.cells[4].fg = 1;
    const std::string svg = SvgSnapshot(screen);
    EXPECT_NE(svg.find(R"(<rect x="0" y="0" width="50" height="20" fill="#00AAAA"/>)"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find(R"(<text y="15" x="0 10 20" fill="#0000AA">a&lt;&amp;</text>)"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find(R"(<text y="15" x="40" fill="#FF5555" font-weight="bold">b</text>)"),
              std::string::npos)
        << svg;

    // Reverse swaps the colours; the defaults are light grey on black.
    ScreenCells reversed = Row({"x"}, -1, -1);
    reversed.cells[0].reverse = true;
    const std::string swapped = SvgSnapshot(reversed);
    EXPECT_NE(swapped.find(R"(width="10" height="20" fill="#AAAAAA"/>)"), std::string::npos)
        << swapped;
    EXPECT_NE(swapped.find(R"(fill="#000000">x</text>)"), std::string::npos) << swapped;
}

TEST(SvgSnapshot, BlocksAndLinesAreShapesThatJoin) {
    // ╔══╦═╗ over one row: the two lines of the double line run through
    // every cell; the corners turn, the tee goes down.
    const std::string svg = SvgSnapshot(Row({"╔", "═", "═", "╦", "═", "╗", "█", "▄"}, 15, 1));
    EXPECT_EQ(svg.find("<text"), std::string::npos) << "drawn as text: " << svg;
    const Pixels white(svg, "#FFFFFF");
    // The double line's two lines, two pixels wide, at y = 7-8 and 11-12
    // (the middle is 10): the outer one from the corner's outer edge (x = 2)
    // to the far corner's (x = 57); the inner one from corner to corner,
    // broken where the tee goes down (x 34 and 35).
    EXPECT_TRUE(white.row(8, 2, 58));
    EXPECT_FALSE(white.at(1, 8));
    EXPECT_FALSE(white.at(58, 8));
    EXPECT_TRUE(white.row(12, 6, 34));
    EXPECT_TRUE(white.row(12, 36, 54));
    EXPECT_FALSE(white.at(34, 12) || white.at(35, 12));
    // The corners' and the tee's verticals reach the bottom edge.
    for (const int x : {2, 7, 32, 37, 52, 57})
        EXPECT_TRUE(white.column(x, 13, 20)) << x;
    // The outer corner is closed, nothing stands in the middle of a corner.
    EXPECT_TRUE(white.column(2, 7, 20));
    EXPECT_FALSE(white.at(5, 10));
    // A full block fills its cell, the lower half block the lower half.
    EXPECT_TRUE(white.row(0, 60, 70) && white.row(19, 60, 70) && white.column(60, 0, 20));
    EXPECT_FALSE(white.at(75, 9));
    EXPECT_TRUE(white.row(10, 70, 80) && white.row(19, 70, 80));

    // Single lines meet square: ┌─┘ one stroke, wherever it turns.
    const Pixels single(SvgSnapshot(Row({"┌", "─", "┘"}, 15, 1)), "#FFFFFF");
    EXPECT_TRUE(single.row(10, 4, 26));
    EXPECT_TRUE(single.column(4, 9, 20) && single.column(25, 0, 11));
    EXPECT_FALSE(single.at(3, 10));
    EXPECT_FALSE(single.at(26, 10));
}

TEST(SvgSnapshot, TheCursorShowsWhereItIsVisible) {
    ScreenCells screen = Row({"a", "b"}, 7, 1);
    screen.cursor_row = 1;
    screen.cursor_col = 2;
    const std::string hidden = SvgSnapshot(screen);
    screen.cursor_visible = true;
    const std::string shown = SvgSnapshot(screen);
    EXPECT_EQ(hidden.find(R"(<rect x="10" y="17" width="10" height="2")"), std::string::npos);
    EXPECT_NE(shown.find(R"(<rect x="10" y="17" width="10" height="2" fill="#AAAAAA"/>)"),
              std::string::npos)
        << shown;
}

}  // namespace
