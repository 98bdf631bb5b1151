// SPDX-License-Identifier: MIT
// xpklink.exe's form under wine in a real terminal, used as a user would:
// the title screen, the three names typed, a generation, Continue; Ctrl-C.
// (wine's console in a terminal takes no mouse: the console's mouse records
// are tested on their own.)

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "tests/windows/wine_support.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using harness::TerminalSession;
using namespace ui_test;
using namespace wine_test;
namespace keys = harness::keys;
using namespace std::chrono_literals;

class WineForm : public ::testing::Test {
  protected:
    void SetUp() override { WriteClockFiles(dir_.path()); }

    // Starts the form in the directory and waits until it stands ready,
    // the cursor in the first field. wine takes a while to start.
    harness::SessionOptions sessionOptions() const {
        harness::SessionOptions options;
        options.cwd = dir_.path().string();
        options.args = {Setting("XPK_WINDOWS_PROGRAM")};
        options.extra_env = {"WINEDEBUG=-all", "WINEDLLOVERRIDES=mscoree,mshtml=",
                             "WINEPREFIX=" + Setting("XPK_WINE_PREFIX")};
        return options;
    }
    std::unique_ptr<TerminalSession> start() { return start(sessionOptions()); }
    std::unique_ptr<TerminalSession> start(const harness::SessionOptions& options) {
        auto session = std::make_unique<TerminalSession>(Setting("XPK_WINE"), options);
        const bool ready = session->waitFor(FormReady, 60s);
        EXPECT_TRUE(ready) << session->screenDump();
        return ready ? std::move(session) : nullptr;
    }

    std::vector<std::string> names() const { return dir_.names(); }

    TempDir dir_;
};

TEST_F(WineForm, TitleScreenNamesAGenerationAndContinue) {
    auto t = start();
    ASSERT_TRUE(t);
    EXPECT_NE(t->rowText(1).find("Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility"),
              std::string::npos)
        << t->screenDump();
    EXPECT_NE(t->rowText(25).find("XPKLINK Interface Utility"), std::string::npos);
    // The frame in its colours, its blocks as the code page 437 glyphs.
    EXPECT_TRUE(t->find("\u2588 XPK Binary File Name")) << t->screenDump();
    EXPECT_NE(t->cell(t->cursorRow(), t->cursorCol()).bg, -1);  // the first field

    t->send("clock.bin");
    t->send(keys::kTab);
    t->send("clock.cpy");
    t->send(keys::kTab);
    t->send("CLKLINK.QRN");
    t->send(keys::kTab);
    // From the list, where leaving the third field puts the cursor, past the
    // check box to the generate button.
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);
    const fs::path module = dir_.path() / "CLKLINK.QRN";
    ASSERT_TRUE(t->waitFor([&](const TerminalSession&) { return fs::exists(module); }, 30s))
        << t->screenDump();
    EXPECT_TRUE(t->waitForAnywhere("Number Parameters      : 0", 20s)) << t->screenDump();
    EXPECT_EQ(ReadFile(module), ExpectedClockModule());
    EXPECT_EQ(names(), (std::vector<std::string>{"CLKLINK.QRN", "clock.bin", "clock.cpy"}));

    // The cursor is in the list again: past the check box and the generate
    // button to Continue.
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);
    EXPECT_EQ(t->waitExit(30s), 0) << t->screenDump();
}

// The largest module, typed in the form: the same bytes as the command line
// writes for the same names.
TEST_F(WineForm, TheWorstCaseAsTheCommandLineWritesIt) {
    WriteWorstCase(dir_.path());
    auto t = start();
    ASSERT_TRUE(t);
    t->send("WORST.BIN");
    t->send(keys::kTab);
    t->send("WORST.CPY");
    t->send(keys::kTab);
    t->send("FORM.QRN");
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);
    const fs::path module = dir_.path() / "FORM.QRN";
    ASSERT_TRUE(t->waitFor([&](const TerminalSession&) { return fs::exists(module); }, 120s))
        << t->screenDump();
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);
    EXPECT_EQ(t->waitExit(60s), 0) << t->screenDump();

    fs::create_directory(dir_.path() / "cli");
    fs::copy_file(dir_.path() / "WORST.BIN", dir_.path() / "cli" / "WORST.BIN");
    fs::copy_file(dir_.path() / "WORST.CPY", dir_.path() / "cli" / "WORST.CPY");
    const std::string command =
        "cd '" + (dir_.path() / "cli").string() + "' && WINEDEBUG=-all WINEPREFIX='" +
        Setting("XPK_WINE_PREFIX") + "' '" + Setting("XPK_WINE") + "' '" +
        Setting("XPK_WINDOWS_PROGRAM") + "' WORST.BIN WORST.CPY FORM.QRN </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadFile(module) == ReadFile(dir_.path() / "cli" / "FORM.QRN"));
}

// A console of 80x24 shows the form without its row 24, its row 25 in the
// console's last row, as the curses terminal does.
TEST_F(WineForm, AConsoleOf80x24ShowsTheFormWithoutItsRow24) {
    harness::SessionOptions options = sessionOptions();
    options.rows = 24;
    auto t = start(options);
    ASSERT_TRUE(t);
    const auto bottom = t->find("\u2588\u2584\u2584");  // the frame's lower edge
    ASSERT_TRUE(bottom) << t->screenDump();
    EXPECT_EQ(bottom->row, 23) << t->screenDump();
    EXPECT_NE(t->rowText(24).find("XPKLINK Interface Utility"), std::string::npos)
        << t->screenDump();
    EXPECT_EQ(t->rowText(1).find("Please enlarge"), std::string::npos);
    t->send(keys::kBackTab);  // leaving the blank first field opens the dialog
    ASSERT_TRUE(t->waitForAnywhere("File Selection Dialog", 30s)) << t->screenDump();
    t->send(keys::kBackTab);  // its Continue
    t->send(keys::kEnter);
    ASSERT_TRUE(t->waitFor(
        [](const TerminalSession& s) {
            return !DialogShown(s) &&
                   s.find(" Continue ") == harness::Place{s.cursorRow(), s.cursorCol()};
        },
        30s))
        << t->screenDump();
    t->send(keys::kEnter);  // the form's Continue
    EXPECT_EQ(t->waitExit(30s), 0) << t->screenDump();
}

// A console too small for the form asks to be enlarged and takes no keys.
// (wine's console keeps the size that the terminal had when it started:
// growing it later reaches no program, so the way back to the form is not
// seen here.)
TEST_F(WineForm, ATooSmallConsoleAsksToBeEnlarged) {
    harness::SessionOptions options = sessionOptions();
    options.rows = 20;
    options.cols = 70;
    TerminalSession t(Setting("XPK_WINE"), options);
    ASSERT_TRUE(t.waitForAnywhere("Please enlarge the console to 80x24 (now 70x20)", 60s))
        << t.screenDump();
    t.send("clock.bin");
    t.send(keys::kTab);
    t.send(keys::kEnter);
    t.send(keys::kCtrlC);
    ASSERT_TRUE(t.waitExit(30s)) << t.screenDump();
    // Centred, as the curses terminal centres it; the form never showed.
    EXPECT_EQ(t.text(11, 12, 6), "Please") << t.screenDump();
    for (int row = 1; row <= 20; ++row)
        EXPECT_EQ(t.rowText(row).find("Quorlin"), std::string::npos) << t.screenDump();
}

TEST_F(WineForm, CtrlCEndsTheProgramAndLeavesNoFile) {
    auto t = start();
    ASSERT_TRUE(t);
    t->send("clock.bin");
    t->send(keys::kCtrlC);
    const std::optional<int> code = t->waitExit(30s);
    ASSERT_TRUE(code) << t->screenDump();
    EXPECT_NE(*code, 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"clock.bin", "clock.cpy"}));
}

}  // namespace
