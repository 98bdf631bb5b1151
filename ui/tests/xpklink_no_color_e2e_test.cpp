// SPDX-License-Identifier: MIT
// NO_COLOR set and not empty: the form in the scheme of a terminal without
// colours, cell for cell, on a terminal that has them.

#include <gtest/gtest.h>

#include <string>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using harness::TerminalSession;

std::unique_ptr<TerminalSession> StartWith(const std::string& cwd, std::vector<std::string> env) {
    harness::SessionOptions options;
    options.cwd = cwd;
    options.extra_env = std::move(env);
    return StartForm(XpklinkPath(), std::move(options));
}

TEST(XpklinkNoColor, FormIsDrawnAsOnATerminalWithoutColours) {
    TempDir dir;
    auto uncoloured = StartWith(dir.path().string(), {"NO_COLOR=1"});
    auto plain = StartWith(dir.path().string(), {"TERM=vt100"});
    ASSERT_TRUE(uncoloured && plain);
    EXPECT_TRUE(uncoloured->cell(1, 1).reverse);  // the title band
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const harness::CellView a = uncoloured->cell(row, col);
            const harness::CellView b = plain->cell(row, col);
            ASSERT_EQ(a.fg, -1) << row << "," << col;
            ASSERT_EQ(a.bg, -1) << row << "," << col;
            ASSERT_EQ(a.text, b.text) << row << "," << col;
            ASSERT_EQ(a.bold, b.bold) << row << "," << col;
            ASSERT_EQ(a.reverse, b.reverse) << row << "," << col;
        }
    }
}

}  // namespace
