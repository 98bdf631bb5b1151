// SPDX-License-Identifier: MIT
#include "tests/harness/svg_snapshot.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace harness {

namespace {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 20;
constexpr int kBaseline = 15;  // of the text, from a cell's top
constexpr int kLine = 2;       // the width of a line of a frame
constexpr int kGap = 2;        // between the lines of a double line, from the middle
constexpr int kDefaultFg = 7;
constexpr int kDefaultBg = 0;

// The VGA text palette, in the terminal's order (red = 1, blue = 4).
constexpr std::array<std::uint32_t, 16> kBasic = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

std::string Rgb(int index) {
    std::uint32_t rgb = 0;
    if (index < 16) {
        rgb = kBasic[static_cast<std::size_t>(index)];
    } else if (index < 232) {  // the 6x6x6 cube of 256-colour terminals
        constexpr std::array<std::uint32_t, 6> kLevels = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        rgb = kLevels[static_cast<std::size_t>(i / 36)] << 16 |
              kLevels[static_cast<std::size_t>(i / 6 % 6)] << 8 |
              kLevels[static_cast<std::size_t>(i % 6)];
    } else {  // the grey ramp
        const auto level = static_cast<std::uint32_t>(8 + 10 * (index - 232));
        rgb = level << 16 | level << 8 | level;
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(rgb));
    return text;
}

// The colours a cell shows: reverse swaps them, and bold makes one of the
// eight basic foregrounds bright, as a terminal of eight colours shows it.
struct Shown {
    int fg;
    int bg;
};

Shown ColoursOf(const CellView& cell) {
    int fg = cell.fg < 0 ? kDefaultFg : cell.fg;
    int bg = cell.bg < 0 ? kDefaultBg : cell.bg;
    if (cell.bold && fg < 8)
        fg += 8;
    if (cell.reverse)
        return {bg, fg};
    return {fg, bg};
}

// The character of a cell as a code point (0 for one that is not a single
// well-formed character).
char32_t CodePoint(std::string_view utf8) {
    if (utf8.empty())
        return U' ';
    const auto b0 = static_cast<unsigned char>(utf8[0]);
    int length = b0 < 0x80 ? 1 : b0 >> 5 == 6 ? 2 : b0 >> 4 == 14 ? 3 : b0 >> 3 == 30 ? 4 : 0;
    if (length == 0 || static_cast<int>(utf8.size()) < length)
        return 0;
    char32_t c = length == 1 ? b0 : b0 & (0x7F >> length);
    for (int i = 1; i < length; ++i)
        c = c << 6 | (static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]) & 0x3F);
    return c;
}

// The arms of a line-drawing character: up, right, down, left; 1 single,
// 2 double. The characters are those of code page 437.
struct Arms {
    int up, right, down, left;
};

std::optional<Arms> ArmsOf(char32_t c) {
    struct Entry {
        char32_t c;
        Arms arms;
    };
    static constexpr std::array<Entry, 40> kTable = {{
        {U'─', {0, 1, 0, 1}}, {U'│', {1, 0, 1, 0}}, {U'┌', {0, 1, 1, 0}}, {U'┐', {0, 0, 1, 1}},
        {U'└', {1, 1, 0, 0}}, {U'┘', {1, 0, 0, 1}}, {U'├', {1, 1, 1, 0}}, {U'┤', {1, 0, 1, 1}},
        {U'┬', {0, 1, 1, 1}}, {U'┴', {1, 1, 0, 1}}, {U'┼', {1, 1, 1, 1}}, {U'═', {0, 2, 0, 2}},
        {U'║', {2, 0, 2, 0}}, {U'╒', {0, 2, 1, 0}}, {U'╓', {0, 1, 2, 0}}, {U'╔', {0, 2, 2, 0}},
        {U'╕', {0, 0, 1, 2}}, {U'╖', {0, 0, 2, 1}}, {U'╗', {0, 0, 2, 2}}, {U'╘', {1, 2, 0, 0}},
        {U'╙', {2, 1, 0, 0}}, {U'╚', {2, 2, 0, 0}}, {U'╛', {1, 0, 0, 2}}, {U'╜', {2, 0, 0, 1}},
        {U'╝', {2, 0, 0, 2}}, {U'╞', {1, 2, 1, 0}}, {U'╟', {2, 1, 2, 0}}, {U'╠', {2, 2, 2, 0}},
        {U'╡', {1, 0, 1, 2}}, {U'╢', {2, 0, 2, 1}}, {U'╣', {2, 0, 2, 2}}, {U'╤', {0, 2, 1, 2}},
        {U'╥', {0, 1, 2, 1}}, {U'╦', {0, 2, 2, 2}}, {U'╧', {1, 2, 0, 2}}, {U'╨', {2, 1, 0, 1}},
        {U'╩', {2, 2, 0, 2}}, {U'╪', {1, 2, 1, 2}}, {U'╫', {2, 1, 2, 1}}, {U'╬', {2, 2, 2, 2}},
    }};
    for (const Entry& e : kTable) {
        if (e.c == c)
            return e.arms;
    }
    return std::nullopt;
}

void AppendRect(std::string& out, int x, int y, int width, int height, const std::string& fill,
                std::string_view extra = {}) {
    if (width <= 0 || height <= 0)
        return;
    out += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" fill=\"" + fill +
           "\"";
    out += extra;
    out += "/>\n";
}

// A line-drawing character as rectangles. Each arm runs from the cell's
// edge towards its middle, a double arm as two lines; where an arm ends
// depends on its neighbours, so that corners, tees and crossings join as
// the glyphs do. `reach` is how far past the middle an arm's line goes
// (negative: it stops short of the middle).
void AppendLines(std::string& out, int x0, int y0, Arms arms, const std::string& fill) {
    const int cx = x0 + kCellWidth / 2;
    const int cy = y0 + kCellHeight / 2;
    constexpr int kHalf = kLine / 2;
    // A single arm, with the arms across it (a, b) and the one opposite.
    const auto single_reach = [](int a, int b, int opposite) {
        if (a == 2 && b == 2)
            return -(kGap + kHalf);  // a double line crosses: it ends there
        if (opposite != 0)
            return 0;  // it goes on through the middle
        if (a == 2 || b == 2)
            return kGap + kHalf;  // up to the far line of a double arm
        return kHalf;             // a square corner
    };
    // One line of a double arm: the arm on its side, the arms across, the
    // one opposite.
    const auto double_reach = [](int side, int a, int b, int opposite) {
        if (side == 2)
            return -(kGap - kHalf);  // it meets the near line of that arm
        if (opposite != 0)
            return 0;
        if (a == 1 || b == 1)
            return kHalf;     // it meets a single line across
        return kGap + kHalf;  // the outer line of a corner
    };
    const auto horizontal = [&](int from, int to, int y) {
        AppendRect(out, std::min(from, to), y - kHalf, std::abs(to - from), kLine, fill);
    };
    const auto vertical = [&](int from, int to, int x) {
        AppendRect(out, x - kHalf, std::min(from, to), kLine, std::abs(to - from), fill);
    };
    const int right = x0 + kCellWidth;
    const int bottom = y0 + kCellHeight;
    const Arms& a = arms;
    if (a.right == 1)
        horizontal(right, cx - single_reach(a.up, a.down, a.left), cy);
    if (a.left == 1)
        horizontal(x0, cx + single_reach(a.up, a.down, a.right), cy);
    if (a.down == 1)
        vertical(bottom, cy - single_reach(a.left, a.right, a.up), cx);
    if (a.up == 1)
        vertical(y0, cy + single_reach(a.left, a.right, a.down), cx);
    if (a.right == 2) {
        horizontal(right, cx - double_reach(a.up, a.up, a.down, a.left), cy - kGap);
        horizontal(right, cx - double_reach(a.down, a.up, a.down, a.left), cy + kGap);
    }
    if (a.left == 2) {
        horizontal(x0, cx + double_reach(a.up, a.up, a.down, a.right), cy - kGap);
        horizontal(x0, cx + double_reach(a.down, a.up, a.down, a.right), cy + kGap);
    }
    if (a.down == 2) {
        vertical(bottom, cy - double_reach(a.left, a.left, a.right, a.up), cx - kGap);
        vertical(bottom, cy - double_reach(a.right, a.left, a.right, a.up), cx + kGap);
    }
    if (a.up == 2) {
        vertical(y0, cy + double_reach(a.left, a.left, a.right, a.down), cx - kGap);
        vertical(y0, cy + double_reach(a.right, a.left, a.right, a.down), cx + kGap);
    }
}

bool IsBlock(char32_t c) {
    return c == U'█' || c == U'▀' || c == U'▄' || c == U'▌' || c == U'▐' || c == U'░' ||
           c == U'▒' || c == U'▓';
}

// A block character as a rectangle, or a shade as a veil of the
// foreground; false for any other character.
bool AppendBlock(std::string& out, int x, int y, char32_t c, const std::string& fill) {
    switch (c) {
        case U'█':
            AppendRect(out, x, y, kCellWidth, kCellHeight, fill);
            return true;
        case U'▀':
            AppendRect(out, x, y, kCellWidth, kCellHeight / 2, fill);
            return true;
        case U'▄':
            AppendRect(out, x, y + kCellHeight / 2, kCellWidth, kCellHeight / 2, fill);
            return true;
        case U'▌':
            AppendRect(out, x, y, kCellWidth / 2, kCellHeight, fill);
            return true;
        case U'▐':
            AppendRect(out, x + kCellWidth / 2, y, kCellWidth / 2, kCellHeight, fill);
            return true;
        case U'░':
            AppendRect(out, x, y, kCellWidth, kCellHeight, fill, " fill-opacity=\"0.25\"");
            return true;
        case U'▒':
            AppendRect(out, x, y, kCellWidth, kCellHeight, fill, " fill-opacity=\"0.5\"");
            return true;
        case U'▓':
            AppendRect(out, x, y, kCellWidth, kCellHeight, fill, " fill-opacity=\"0.75\"");
            return true;
        default:
            return false;
    }
}

void AppendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

ScreenCells CaptureScreen(const TerminalSession& session) {
    ScreenCells screen;
    screen.rows = session.rows();
    screen.cols = session.cols();
    screen.cells.reserve(static_cast<std::size_t>(screen.rows * screen.cols));
    for (int row = 1; row <= screen.rows; ++row) {
        for (int col = 1; col <= screen.cols; ++col)
            screen.cells.push_back(session.cell(row, col));
    }
    screen.cursor_row = session.cursorRow();
    screen.cursor_col = session.cursorCol();
    screen.cursor_visible = session.cursorVisible();
    return screen;
}

std::string SvgSnapshot(const ScreenCells& screen) {
    const int width = screen.cols * kCellWidth;
    const int height = screen.rows * kCellHeight;
    std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                      "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                      std::to_string(width) + " " + std::to_string(height) + "\">\n";
    AppendRect(out, 0, 0, width, height, Rgb(kDefaultBg));

    // The backgrounds, a rectangle for each run of one colour in a row.
    for (int row = 1; row <= screen.rows; ++row) {
        const int y = (row - 1) * kCellHeight;
        for (int col = 1; col <= screen.cols;) {
            const int bg = ColoursOf(screen.at(row, col)).bg;
            int end = col + 1;
            while (end <= screen.cols && ColoursOf(screen.at(row, end)).bg == bg)
                ++end;
            if (bg != kDefaultBg)
                AppendRect(out, (col - 1) * kCellWidth, y, (end - col) * kCellWidth, kCellHeight,
                           Rgb(bg));
            col = end;
        }
    }

    // The lines and blocks as shapes; the other characters as text, a
    // <text> for each run of one colour and weight without blanks, each
    // character placed on its cell.
    std::string text;
    for (int row = 1; row <= screen.rows; ++row) {
        const int y = (row - 1) * kCellHeight;
        for (int col = 1; col <= screen.cols;) {
            const CellView& cell = screen.at(row, col);
            const char32_t c = CodePoint(cell.text);
            const std::string fill = Rgb(ColoursOf(cell).fg);
            const int x = (col - 1) * kCellWidth;
            if (c == U' ') {
                ++col;
                continue;
            }
            if (AppendBlock(out, x, y, c, fill)) {
                ++col;
                continue;
            }
            if (const auto arms = ArmsOf(c)) {
                AppendLines(out, x, y, *arms, fill);
                ++col;
                continue;
            }
            const auto same = [&](const CellView& other) {
                const char32_t o = CodePoint(other.text);
                return ColoursOf(other).fg == ColoursOf(cell).fg && other.bold == cell.bold &&
                       o != U' ' && !ArmsOf(o) && !IsBlock(o);
            };
            int end = col + 1;
            while (end <= screen.cols && same(screen.at(row, end)))
                ++end;
            text += "<text y=\"" + std::to_string(y + kBaseline) + "\" x=\"";
            for (int i = col; i < end; ++i) {
                text += std::to_string((i - 1) * kCellWidth);
                text += i + 1 < end ? " " : "";
            }
            text += "\" fill=\"" + fill + "\"";
            if (cell.bold)
                text += " font-weight=\"bold\"";
            text += ">";
            for (int i = col; i < end; ++i)
                AppendEscaped(text, screen.at(row, i).text);
            text += "</text>\n";
            col = end;
        }
    }
    out +=
        "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace\" "
        "font-size=\"16\">\n";
    out += text;
    out += "</g>\n";

    if (screen.cursor_visible && screen.cursor_row >= 1 && screen.cursor_row <= screen.rows &&
        screen.cursor_col >= 1 && screen.cursor_col <= screen.cols) {
        const CellView& cell = screen.at(screen.cursor_row, screen.cursor_col);
        AppendRect(out, (screen.cursor_col - 1) * kCellWidth, screen.cursor_row * kCellHeight - 3,
                   kCellWidth, 2, Rgb(ColoursOf(cell).fg));
    }
    out += "</svg>\n";
    return out;
}

}  // namespace harness
