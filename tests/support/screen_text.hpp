// SPDX-License-Identifier: MIT
#pragma once
// A screen turned into text for assertions, rows and columns from 1: the
// headless terminal's screen (platform::Screen, code page 437 bytes) and the
// harness's terminal (harness::TerminalSession, UTF-8) alike. Neither is
// included here: a test that has one of them hands it in.

#include <cstddef>
#include <string>
#include <vector>

namespace test_support {

// The text of length cells from (row, col).
template <class AnyScreen>
std::string ScreenText(const AnyScreen& screen, int row, int col, int length) {
    if constexpr (requires { screen.text(row, col, length); }) {
        return screen.text(row, col, length);
    } else {
        return std::string(screen.rowBytes(row).substr(static_cast<std::size_t>(col - 1),
                                                       static_cast<std::size_t>(length)));
    }
}

// The lines a list or a text shows in the rectangle of count rows of width
// cells from (row, col): each row without its trailing blanks, the blank
// rows below the last line left out. A blank row between lines stays.
template <class AnyScreen>
std::vector<std::string> ShownLines(const AnyScreen& screen, int row, int col, int width,
                                    int count) {
    std::vector<std::string> lines;
    for (int r = row; r < row + count; ++r) {
        std::string line = ScreenText(screen, r, col, width);
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

}  // namespace test_support
