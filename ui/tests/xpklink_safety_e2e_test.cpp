// SPDX-License-Identifier: MIT
// The built program in a real terminal where the user's files and the
// terminal itself are at stake: keys typed while the form cannot be seen,
// and the program's ending by signals.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/form_layout.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using harness::TerminalSession;
namespace keys = harness::keys;

std::set<std::string> DirectoryEntries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

std::string EnlargeRequest(int rows, int cols) {
    return "Please enlarge the terminal to 80x24 (now " + std::to_string(cols) + "x" +
           std::to_string(rows) + ")";
}

// Resizes to a size that is still too small and waits until the request
// shows it: input sent before has then been read at the small size.
void ResizeSmall(TerminalSession& t, int rows, int cols) {
    t.resize(rows, cols);
    ASSERT_TRUE(t.waitForAnywhere(EnlargeRequest(rows, cols))) << t.screenDump();
}

// Starts the program as StartXpklink does, through the shell so that a
// command such as "ulimit -f 1" runs first.
std::unique_ptr<TerminalSession> StartXpklinkAfter(const std::string& cwd,
                                                   const std::string& shell_command) {
    harness::SessionOptions options;
    options.cwd = cwd;
    options.args = {"-c", shell_command + "; exec \"$0\"", XpklinkPath()};
    return StartForm("/bin/sh", std::move(options));
}

class XpklinkSafetyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Signals that dump core would leave a core file beside the module.
        rlimit none{0, 0};
        getrlimit(RLIMIT_CORE, &none);
        none.rlim_cur = 0;
        setrlimit(RLIMIT_CORE, &none);
    }

    // Types the three names, Continue in the overwrite warning, and presses
    // the generate button.
    void generate(TerminalSession& t, const std::string& binary, const std::string& prototype,
                  const std::string& source) {
        TypeNames(t, binary, prototype, source);
        ASSERT_TRUE(t.waitForAnywhere("Already Exists Select")) << t.screenDump();
        t.send(keys::kEnter);  // Continue
        ASSERT_TRUE(t.waitFor(std::not_fn(HaltWindowShown))) << t.screenDump();
        t.send(keys::kTab);
        t.send(keys::kTab);
        t.send(keys::kEnter);
    }

    TempDir dir_;
    std::string cwd_ = dir_.path().string();
};

// What a user typed blind: the three names, Continue in the unseen overwrite
// warning, the generate button, a click on the form's Continue. None of it
// reaches the form; once the terminal is large enough again the form stands
// as it was, and the old module is untouched.
TEST_F(XpklinkSafetyTest, KeysAndClicksWhileTheTerminalIsTooSmallAreDropped) {
    WriteClockFiles(dir_.path());
    WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
    const FormLayout& form = MainFormLayout();
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    const std::string form_row = t->rowText(form.binary.row);

    ResizeSmall(*t, 24, 79);
    for (const std::string_view k :
         {std::string_view("clock.bin"), keys::kTab, std::string_view("clock.cpy"), keys::kTab,
          std::string_view("CLKLINK.QRN"), keys::kTab, keys::kEnter, keys::kTab, keys::kTab,
          keys::kEnter, keys::kF1}) {
        t->send(k);
    }
    // Where the form's Continue stands at full size.
    t->click(form.continue_button.row, form.continue_button.midCol());
    // Two more small sizes, each seen: the keys have been read meanwhile.
    ResizeSmall(*t, 24, 78);
    ResizeSmall(*t, 20, 70);

    t->resize(25, 80);
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) {
        return s.rowText(form.binary.row) == form_row;
    })) << t->screenDump();
    EXPECT_FALSE(t->waitForAnywhere("Please enlarge", std::chrono::milliseconds(0)));
    // Once the program is still, nothing more comes.
    EXPECT_FALSE(t->waitForAnywhere("System Status Window")) << t->screenDump();
    EXPECT_FALSE(t->waitForAnywhere("File Selection Dialog", std::chrono::milliseconds(0)));
    for (const ScreenArea& field : {form.binary, form.source})
        EXPECT_EQ(t->text(field.row, field.col, field.cols), std::string(field.cols, ' '));
    EXPECT_EQ(t->cursorRow(), form.binary.row);
    EXPECT_EQ(t->cursorCol(), form.binary.col);
    EXPECT_TRUE(t->running());
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), "old module");

    // Keys act again, and Ctrl-C ends the program while it is too small.
    t->send("x");
    ASSERT_TRUE(t->waitForText(form.binary.row, form.binary.col, "x ")) << t->screenDump();
    ResizeSmall(*t, 20, 70);
    t->send(keys::kCtrlC);
    EXPECT_EQ(t->waitExit(), 128 + SIGINT);
    t->pump();
    EXPECT_FALSE(t->altScreen());
    EXPECT_TRUE(t->cursorVisible());
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "CLKLINK.QRN"}));
}

// A module chosen in the dialog under a mask with a directory: the field
// names that file, directory and all, and the generation rewrites it, not
// the namesake in the current directory.
TEST_F(XpklinkSafetyTest, DialogResultKeepsTheMasksDirectory) {
    WriteClockFiles(dir_.path());
    fs::create_directory(dir_.path() / "other");
    WriteFile(dir_.path() / "target.qrn", "namesake");
    WriteFile(dir_.path() / "other" / "target.qrn", "chosen");
    const ScreenArea& list = FileDialogLayout().list;
    const ScreenArea& mask = FileDialogLayout().mask;
    const ScreenArea& source = MainFormLayout().source;
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    for (const std::string_view k : {std::string_view("clock.bin"), keys::kTab,
                                     std::string_view("clock.cpy"), keys::kTab, keys::kTab}) {
        t->send(k);  // the module's field left blank: the dialog opens
    }
    ASSERT_TRUE(t->waitForText(mask.row, mask.col, Showing(mask, "*.QRN"))) << t->screenDump();
    t->send(keys::kTab);  // to the mask
    t->send(keys::kEnd);
    for (int i = 0; i < mask.cols; ++i) {
        t->send(keys::kBackspace);
    }
    t->send("other\\*.QRN");
    t->send(keys::kTab);    // Redisplay Mask
    t->send(keys::kEnter);  // lists again, the cursor on the first entry
    ASSERT_TRUE(t->waitForText(list.row, list.col, "target.qrn")) << t->screenDump();
    t->send(keys::kEnter);    // accept it
    t->send(keys::kBackTab);  // Continue
    t->send(keys::kEnter);
    ASSERT_TRUE(t->waitForAnywhere("other\\target.qrn Already Exists Select")) << t->screenDump();
    t->send(keys::kEnter);  // Continue
    ASSERT_TRUE(t->waitForText(source.row, source.col, "other\\target.qrn ")) << t->screenDump();
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);  // generate
    ASSERT_TRUE(t->waitFor([&](const TerminalSession&) {
        return ReadFile(dir_.path() / "other" / "target.qrn").rfind("\tMEMBER('?')\r\n", 0) == 0;
    })) << t->screenDump();
    EXPECT_EQ(ReadFile(dir_.path() / "target.qrn"), "namesake");
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "other", "target.qrn"}));
    EXPECT_EQ(DirectoryEntries(dir_.path() / "other"), (std::set<std::string>{"target.qrn"}));
}

// A directory named as the module is no file that exists: no overwrite
// warning is offered for it, and the generation says that it cannot be
// written.
TEST_F(XpklinkSafetyTest, ADirectoryAsTheModuleGetsNoOverwriteWarning) {
    WriteClockFiles(dir_.path());
    fs::create_directory(dir_.path() / "adir");
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    for (const std::string_view k :
         {std::string_view("clock.bin"), keys::kTab, std::string_view("clock.cpy"), keys::kTab,
          std::string_view("adir"), keys::kTab}) {
        t->send(k);
    }
    // The cursor reaches the check box with nothing shown on the way.
    ASSERT_TRUE(t->waitFor([](const TerminalSession& s) {
        return s.cursorRow() == MainFormLayout().list.row;
    })) << t->screenDump();
    EXPECT_FALSE(t->waitForAnywhere("System Status Window", std::chrono::milliseconds(0)))
        << t->screenDump();
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);  // generate
    ASSERT_TRUE(t->waitForAnywhere("Could Not Open adir For Writing")) << t->screenDump();
    EXPECT_TRUE(fs::is_empty(dir_.path() / "adir"));
}

// A Ctrl-C typed while a generation runs (here it is there before the
// generation has begun to read) ends the program before the new module is
// put in place: the old module stays and nothing is left beside it.
TEST_F(XpklinkSafetyTest, CtrlCDuringAGenerationKeepsTheOldModule) {
    WriteClockFiles(dir_.path());
    WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitForAnywhere("Already Exists Select")) << t->screenDump();
    t->send(keys::kEnter);  // Continue
    ASSERT_TRUE(t->waitFor(std::not_fn(HaltWindowShown))) << t->screenDump();
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(std::string(keys::kEnter) + std::string(keys::kCtrlC));  // generate, then Ctrl-C
    EXPECT_EQ(t->waitExit(), 128 + SIGINT) << t->screenDump();
    t->pump();
    EXPECT_FALSE(t->altScreen());
    EXPECT_TRUE(t->cursorVisible());
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), "old module");
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "CLKLINK.QRN"}));
}

// Other keys typed while a generation runs are neither lost nor acted on
// early: they act on the form once the generation is over, in order (from
// the list to the form's Continue, which ends the program).
TEST_F(XpklinkSafetyTest, KeysTypedDuringAGenerationActAfterIt) {
    WriteClockFiles(dir_.path());
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitFor([](const TerminalSession& s) {
        return s.cursorRow() == MainFormLayout().list.row;
    })) << t->screenDump();
    t->send(keys::kTab);
    t->send(keys::kTab);
    std::string typed(keys::kEnter);  // generate
    for (int i = 0; i < 3; ++i) {
        typed += keys::kTab;  // the check box, the generate button, Continue
    }
    typed += keys::kEnter;
    t->send(typed);
    EXPECT_EQ(t->waitExit(), 0) << t->screenDump();
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), ExpectedClockModule());
}

// Signals that end the program while a generation stands in the halt window
// (its module half made): the terminal is given back, nothing is left beside
// the old module, and the program ends as the signal ends it.
class XpklinkSignalTest : public XpklinkSafetyTest, public testing::WithParamInterface<int> {
  protected:
    // The form with a failed generation standing in its halt window, an old
    // module beside the inputs; none when it did not get there.
    std::unique_ptr<TerminalSession> startWithHaltWindow() {
        WriteFile(dir_.path() / "clock.bin", ClockBinary());
        WriteFile(dir_.path() / "empty.cpy", "");
        WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
        auto t = StartXpklink(cwd_);
        if (!t)
            return nullptr;
        generate(*t, "clock.bin", "empty.cpy", "CLKLINK.QRN");
        if (!t->waitForAnywhere("empty.cpy Does Not Declare Function DAYNUM")) {
            ADD_FAILURE() << t->screenDump();
            return nullptr;
        }
        return t;
    }

    void expectTheOldModuleAlone() {
        EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), "old module");
        EXPECT_EQ(DirectoryEntries(dir_.path()),
                  (std::set<std::string>{"clock.bin", "empty.cpy", "CLKLINK.QRN"}));
    }
};

TEST_P(XpklinkSignalTest, EndsAsTheSignalWouldAndGivesEverythingBack) {
    const int sig = GetParam();
    auto t = startWithHaltWindow();
    ASSERT_TRUE(t);

    ASSERT_TRUE(t->mouseTracking());
    ASSERT_FALSE(t->lineMode());
    ASSERT_EQ(::kill(t->pid(), sig), 0);
    EXPECT_EQ(t->waitExit(), 128 + sig) << t->screenDump();
    t->pump();
    EXPECT_FALSE(t->altScreen()) << "still on the alternate screen";
    EXPECT_TRUE(t->cursorVisible()) << "cursor left hidden";
    EXPECT_FALSE(t->mouseTracking()) << "mouse tracking left on";
    EXPECT_TRUE(t->lineMode()) << "terminal left raw";
    expectTheOldModuleAlone();
}

INSTANTIATE_TEST_SUITE_P(Signals, XpklinkSignalTest,
                         testing::Values(SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGHUP,
                                         SIGINT, SIGVTALRM, SIGPROF, SIGXCPU, SIGTRAP, SIGSYS,
                                         SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// The same while the terminal reads nothing (a frozen emulator, a stalled
// connection) and the program sleeps in a write to it: the signal still ends
// it at once, with nothing left beside the old module and the modes given
// back.
class XpklinkUnreadSignalTest : public XpklinkSignalTest {};

TEST_P(XpklinkUnreadSignalTest, EndsAtOnceWhileTheTerminalReadsNothing) {
    const int sig = GetParam();
    auto t = startWithHaltWindow();
    ASSERT_TRUE(t);
    t->stopReading();
    const std::optional<bool> blocked = t->resizeUntilBlocked();
    if (!blocked)
        GTEST_SKIP() << "the system does not show where a process sleeps";
    ASSERT_TRUE(*blocked) << "the program never blocked writing";

    ASSERT_EQ(::kill(t->pid(), sig), 0);
    EXPECT_EQ(t->waitExit(), 128 + sig) << "still running";
    EXPECT_TRUE(t->lineMode()) << "terminal left raw";
    expectTheOldModuleAlone();
}

INSTANTIATE_TEST_SUITE_P(Signals, XpklinkUnreadSignalTest,
                         testing::Values(SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

// SIGPIPE and SIGXFSZ are ignored: sent from outside they change nothing.
TEST_F(XpklinkSafetyTest, PipeAndFileSizeSignalsAreIgnored) {
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    ASSERT_EQ(::kill(t->pid(), SIGPIPE), 0);
    ASSERT_EQ(::kill(t->pid(), SIGXFSZ), 0);
    t->send("x");
    const ScreenArea& binary = MainFormLayout().binary;
    ASSERT_TRUE(t->waitForText(binary.row, binary.col, "x ")) << t->screenDump();
    EXPECT_TRUE(t->running());
}

// A module larger than the file-size limit: the write fails and says so, the
// old module stays byte for byte and nothing is left beside it.
TEST_F(XpklinkSafetyTest, FileSizeLimitGivesCouldNotWriteAndKeepsTheOldModule) {
    constexpr std::size_t kLimit = 512;  // "ulimit -f 1": one block of 512 bytes
    ASSERT_GT(ExpectedClockModule().size(), kLimit);
    WriteClockFiles(dir_.path());
    const std::string old = "old module\r\n" + std::string(300, 'x');
    ASSERT_LT(old.size(), kLimit);
    WriteFile(dir_.path() / "CLKLINK.QRN", old);
    auto t = StartXpklinkAfter(cwd_, "ulimit -f 1");
    ASSERT_TRUE(t);
    generate(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitForAnywhere("Could Not Write CLKLINK.QRN")) << t->screenDump();
    EXPECT_TRUE(t->running());
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), old);
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "CLKLINK.QRN"}));
    t->send(keys::kEnter);  // Continue
    ASSERT_TRUE(t->waitFor(std::not_fn(HaltWindowShown))) << t->screenDump();
    EXPECT_TRUE(t->running());
}

}  // namespace
