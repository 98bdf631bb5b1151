// SPDX-License-Identifier: MIT
// Ctrl-Z on the form under terminal types that report it in different ways
// (the suspend character, or a key of its own where the description names
// it, as the Linux console's and Cygwin's do): the terminal is given back,
// and after fg the form stands whole again, row for row, and takes keys.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/form_layout.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using harness::TerminalSession;

class XpklinkSuspend : public ::testing::TestWithParam<const char*> {};

std::vector<std::string> Rows(const TerminalSession& t) {
    std::vector<std::string> rows;
    for (int row = 1; row <= t.rows(); ++row)
        rows.push_back(t.rowText(row));
    return rows;
}

TEST_P(XpklinkSuspend, CtrlZGivesTheTerminalBackAndFgShowsTheFormWhole) {
    TempDir dir;
    harness::SessionOptions options;
    options.cwd = dir.path().string();
    options.job_control = true;
    options.extra_env = {std::string("TERM=") + GetParam()};
    const ScreenArea& binary = MainFormLayout().binary;
    auto t = StartForm(XpklinkPath(), std::move(options));
    ASSERT_TRUE(t);
    t->send("clock");
    ASSERT_TRUE(t->waitForText(binary.row, binary.col, "clock ")) << t->screenDump();
    const std::vector<std::string> form = Rows(*t);
    const bool alt_screen = t->altScreen();
    const bool mouse = t->mouseTracking();

    t->send("\x1a");
    ASSERT_TRUE(t->waitStopped()) << t->screenDump();
    EXPECT_FALSE(t->altScreen());
    EXPECT_TRUE(t->cursorVisible());
    EXPECT_FALSE(t->mouseTracking());
    EXPECT_TRUE(t->lineModeAtStop());

    t->foreground();
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) {
        return Rows(s) == form && s.cursorRow() == binary.row && s.cursorCol() == binary.col + 5 &&
               s.screenDump().find("Stopped") == std::string::npos;
    })) << t->screenDump();
    EXPECT_EQ(t->altScreen(), alt_screen);
    EXPECT_EQ(t->mouseTracking(), mouse);
    EXPECT_FALSE(t->lineMode());
    t->send(".bin");
    EXPECT_TRUE(t->waitForText(binary.row, binary.col, "clock.bin ")) << t->screenDump();
}

INSTANTIATE_TEST_SUITE_P(Terminals, XpklinkSuspend,
                         testing::Values("xterm-256color", "linux", "cygwin", "screen"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* p = info.param; *p != '\0'; ++p) {
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             }
                             return name;
                         });

}  // namespace
