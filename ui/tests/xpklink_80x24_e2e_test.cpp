// SPDX-License-Identifier: MIT
// The program in a terminal of 80x24, the size most terminals open at: the
// screen shows without its row 24 (only background there on every screen),
// its row 25 in the terminal's last row, and clicks land where they are
// seen. One row or column fewer asks for a larger terminal.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/form_layout.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using harness::TerminalSession;
namespace keys = harness::keys;

constexpr int kBlue = 4, kCyan = 6, kGrey = 7;

std::unique_ptr<TerminalSession> StartAt80x24(const std::string& cwd) {
    harness::SessionOptions options;
    options.cwd = cwd;
    options.rows = 24;
    return StartForm(XpklinkPath(), std::move(options));
}

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

class Xpklink80x24 : public ::testing::Test {
  protected:
    TempDir dir_;
    std::string cwd_ = dir_.path().string();
};

// Rows 1 to 23 stand where they stand at 80x25, row 25 in the last row; a
// generation started and the program ended by clicks.
TEST_F(Xpklink80x24, FormShowsRowsOneTo23AndRow25AndTakesClicks) {
    const FormLayout& form = MainFormLayout();
    const ScreenArea& generate = form.generate;
    WriteClockFiles(dir_.path());
    auto t = StartAt80x24(cwd_);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text(1, 17, 48), "Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility");
    EXPECT_EQ(t->find("XPK Binary File Name")->row, form.binary.row);
    EXPECT_EQ(t->text(generate.row, generate.col, generate.cols), form.generate_caption);
    EXPECT_EQ(t->text(form.window.lastRow(), form.window.col, form.window.cols),
              "█" + Repeat("▄", form.window.cols - 2) + "█");
    EXPECT_EQ(t->text(24, 1, 17), "Press F1 For Help");
    EXPECT_EQ(t->text(24, 50, 31), "XPKLINK Interface Utility 1.00 ");
    EXPECT_EQ(t->cell(24, 1).bg, kBlue);
    EXPECT_EQ(t->cell(24, 1).fg, kGrey);
    EXPECT_EQ(t->cell(23, 1).bg, kCyan);
    EXPECT_FALSE(t->waitForAnywhere("Please enlarge", std::chrono::milliseconds(0)));

    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) {
        return s.cursorRow() == form.list.row;
    })) << t->screenDump();
    t->click(generate.row, generate.midCol());
    ASSERT_TRUE(t->waitFor([&](const TerminalSession&) {
        return fs::exists(dir_.path() / "CLKLINK.QRN") &&
               ReadFile(dir_.path() / "CLKLINK.QRN") == ExpectedClockModule();
    })) << t->screenDump();
    const std::vector<std::string> lines = ClockProgressLines();
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) { return ListShowsLast(s, lines); }))
        << t->screenDump();
    EXPECT_EQ(t->text(24, 1, 17), "Press F1 For Help");
    t->click(form.continue_button.row, form.continue_button.midCol());
    EXPECT_EQ(t->waitExit(), 0) << t->screenDump();
}

TEST_F(Xpklink80x24, FileDialogShowsWholeAndTakesClicks) {
    const DialogLayout& dialog = FileDialogLayout();
    const ScreenArea& binary = MainFormLayout().binary;
    WriteFile(dir_.path() / "A.BIN", "");
    auto t = StartAt80x24(cwd_);
    ASSERT_TRUE(t);
    t->send(keys::kTab);  // leaving the blank first field opens the dialog
    ASSERT_TRUE(t->waitFor(DialogShown)) << t->screenDump();
    ASSERT_TRUE(t->waitForText(dialog.mask.row, dialog.mask.col, Showing(dialog.mask, "*.BIN")))
        << t->screenDump();
    EXPECT_EQ(t->text(dialog.list.row, dialog.list.col, 5), "A.BIN");
    EXPECT_EQ(t->text(24, 1, 17), "Press F1 For Help");
    t->click(dialog.list.row, dialog.list.col + 2);  // the entry, twice: accepted
    t->click(dialog.list.row, dialog.list.col + 2);
    t->click(dialog.continue_button.row, dialog.continue_button.midCol());
    ASSERT_TRUE(t->waitForText(binary.row, binary.col, "A.BIN ")) << t->screenDump();
    EXPECT_TRUE(t->waitFor(std::not_fn(DialogShown))) << t->screenDump();
}

// The overwrite warning is a halt window (rows 8 to 18); its " System "
// opens the status window (rows 3 to 22), any key goes back, " Continue "
// back to the form.
TEST_F(Xpklink80x24, HaltAndStatusWindowsShowWhole) {
    WriteClockFiles(dir_.path());
    WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
    auto t = StartAt80x24(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitForText(9, 24, "Application Halted By STOP Command")) << t->screenDump();
    EXPECT_TRUE(t->waitForAnywhere("Already Exists Select")) << t->screenDump();
    EXPECT_EQ(t->text(8, 9, 1), "╔");
    EXPECT_EQ(t->text(18, 72, 1), "╝");
    EXPECT_EQ(t->text(16, 48, 8), " System ");
    t->click(16, 50);
    ASSERT_TRUE(t->waitForText(22, 5 + 23, " Press any key to return ")) << t->screenDump();
    EXPECT_EQ(t->text(3, 5 + 32, 8), " System ");
    EXPECT_EQ(t->text(24, 1, 17), "Press F1 For Help");
    t->send("x");
    ASSERT_TRUE(t->waitForText(9, 24, "Application Halted By STOP Command")) << t->screenDump();
    t->click(16, 28);  // " Continue "
    ASSERT_TRUE(t->waitFor(std::not_fn(HaltWindowShown))) << t->screenDump();
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), "old module");
}

struct Size {
    int rows, cols;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.cols << "x" << s.rows;
}

class Xpklink80x24TooSmall : public ::testing::TestWithParam<Size> {};

// One row or one column fewer: only the request, until the terminal is
// 80x24 again.
TEST_P(Xpklink80x24TooSmall, AsksToEnlargeUntilItIs80x24) {
    const Size size = GetParam();
    TempDir dir;
    harness::SessionOptions options;
    options.cwd = dir.path().string();
    options.rows = size.rows;
    options.cols = size.cols;
    TerminalSession t(XpklinkPath(), options);
    ASSERT_TRUE(t.waitForAnywhere("Please enlarge the terminal to 80x24 (now " +
                                  std::to_string(size.cols) + "x" + std::to_string(size.rows) +
                                  ")"))
        << t.screenDump();
    for (int row = 1; row <= size.rows; ++row)
        EXPECT_EQ(t.rowText(row).find("Quorlin"), std::string::npos) << t.screenDump();
    t.resize(24, 80);
    EXPECT_TRUE(t.waitFor(FormReady)) << t.screenDump();
    EXPECT_EQ(t.text(24, 1, 17), "Press F1 For Help");
}

INSTANTIATE_TEST_SUITE_P(Sizes, Xpklink80x24TooSmall, testing::Values(Size{23, 80}, Size{24, 79}),
                         [](const testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.cols) + "x" +
                                    std::to_string(info.param.rows);
                         });

}  // namespace
