// SPDX-License-Identifier: MIT
// The demo program of the window service as a job of a job-control shell:
// stopped and brought back to the foreground, suspended by Ctrl-Z or
// SIGTSTP, and started in the background. Whenever it stops, the terminal
// must be the shell's as after the program's end; whenever it goes on in the
// foreground, the program's again, drawn whole.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/harness/terminal_session.hpp"

namespace {

using harness::SessionOptions;
using harness::TerminalSession;
namespace keys = harness::keys;

constexpr const char* kDemo = XPK_WINDOW_DEMO;

SessionOptions AsJob(std::string term = "xterm-256color", bool background = false) {
    SessionOptions o;
    o.job_control = true;
    o.background = background;
    o.extra_env = {"TERM=" + term};
    // For the Linux console's mouse curses loads libgpm, whose Gpm_Open
    // leaks a few bytes where no gpm daemon runs: a sanitized build would
    // end the demo with a leak report, not with its own exit code.
    if (term == "linux")
        o.extra_env.push_back("ASAN_OPTIONS=detect_leaks=0");
    return o;
}

// The demo stands whole: its title, its status line, no line of the shell
// left anywhere, the cursor in the entry field.
bool DemoShown(const TerminalSession& t) {
    for (int row = 1; row <= t.rows(); ++row) {
        if (t.rowText(row).find("Stopped") != std::string::npos)
            return false;
    }
    return t.text(1, 31, 19) == "Window service demo" && t.text(25, 1, 6) == "ready " &&
           t.cursorRow() == 6;
}

// In the foreground again: the terminal is the program's (keys arrive one
// by one; the alternate screen and mouse reports on where the terminal
// type has them, as at the start) and a key acts at once, without Enter.
void ExpectTerminalTakenAgain(TerminalSession& t, bool alt_screen = true, bool mouse = true) {
    t.waitFor([&](const TerminalSession& s) {
        return DemoShown(s) && s.altScreen() == alt_screen && s.mouseTracking() == mouse &&
               !s.lineMode();
    });
    ASSERT_TRUE(DemoShown(t)) << t.screenDump();
    EXPECT_EQ(t.altScreen(), alt_screen);
    EXPECT_EQ(t.mouseTracking(), mouse);
    EXPECT_FALSE(t.lineMode());
    t.send("x");
    EXPECT_TRUE(t.waitForText(6, 20, "x ")) << t.screenDump();
}

void Quit(TerminalSession& t) {
    t.send(keys::kBackTab);  // leave the entry field for " Quit "
    t.send(keys::kEnter);
    EXPECT_EQ(t.waitExit(), 0) << t.screenDump();
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.lineMode());
}

// SIGSTOP cannot be caught: the shell takes the terminal, sets its own modes
// and writes over the screen; fg hands it over in line mode. The program
// takes it again and redraws.
TEST(JobControl, StoppedFromOutsideTakesTheTerminalAgainOnFg) {
    TerminalSession t(kDemo, AsJob());
    ASSERT_TRUE(t.waitFor(DemoShown)) << t.screenDump();
    ASSERT_EQ(::kill(t.pid(), SIGSTOP), 0);
    ASSERT_TRUE(t.waitStopped()) << t.screenDump();
    ASSERT_TRUE(t.waitForAnywhere("[1]+  Stopped")) << t.screenDump();

    t.foreground();
    ExpectTerminalTakenAgain(t);
    Quit(t);
}

// How a program is suspended, and the terminal type (whose mouse tracking is
// switched on in different ways).
struct Suspension {
    const char* name;
    bool ctrl_z;  // typed; else SIGTSTP from outside
    const char* term;
};

void PrintTo(const Suspension& s, std::ostream* os) {
    *os << s.name;
}

class JobSuspension : public testing::TestWithParam<Suspension> {};

// Suspended, the program gives the terminal back as it does when it ends,
// before it stops; on fg it takes it again. Twice, since the second time
// must work as the first.
TEST_P(JobSuspension, GivesTheTerminalBackAndTakesItAgainOnFg) {
    const Suspension& s = GetParam();
    TerminalSession t(kDemo, AsJob(s.term));
    ASSERT_TRUE(t.waitFor(DemoShown)) << t.screenDump();
    const bool alt_screen = t.altScreen();
    const bool mouse = t.mouseTracking();
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (s.ctrl_z) {
            t.send("\x1a");
        } else {
            ASSERT_EQ(::kill(t.pid(), SIGTSTP), 0);
        }
        ASSERT_TRUE(t.waitStopped()) << t.screenDump();
        EXPECT_FALSE(t.altScreen()) << "still on the alternate screen";
        EXPECT_TRUE(t.cursorVisible()) << "cursor left hidden";
        EXPECT_FALSE(t.mouseTracking()) << "mouse tracking left on";
        EXPECT_TRUE(t.lineModeAtStop()) << "terminal left raw";

        t.foreground();
        ExpectTerminalTakenAgain(t, alt_screen, mouse);
        t.send(keys::kBackspace);
        ASSERT_TRUE(t.waitForText(6, 20, "  ")) << t.screenDump();
    }
    Quit(t);
}

INSTANTIATE_TEST_SUITE_P(Ways, JobSuspension,
                         testing::Values(Suspension{"SigtstpXterm256", false, "xterm-256color"},
                                         Suspension{"CtrlZXterm256", true, "xterm-256color"},
                                         Suspension{"SigtstpXterm", false, "xterm"},
                                         Suspension{"CtrlZXterm", true, "xterm"},
                                         // These descriptions name Ctrl-Z as a key
                                         // of their own (kspd).
                                         Suspension{"CtrlZLinux", true, "linux"},
                                         Suspension{"CtrlZCygwin", true, "cygwin"},
                                         Suspension{"CtrlZScreen", true, "screen"},
                                         Suspension{"SigtstpLinux", false, "linux"}),
                         [](const testing::TestParamInfo<Suspension>& info) {
                             return std::string(info.param.name);
                         });

// Started in the background ("demo &"), the program touches nothing of the
// terminal while the shell's prompt has it: it waits, stopped, until fg
// brings it to the foreground, then works as usual and at its end gives
// back the modes that fg handed over, not those of the prompt.
TEST(JobControl, StartedInTheBackgroundWaitsForTheForeground) {
    TerminalSession t(kDemo, AsJob("xterm-256color", true));
    ASSERT_TRUE(t.waitStopped()) << t.screenDump();
    EXPECT_FALSE(t.altScreen());
    EXPECT_FALSE(t.mouseTracking());
    EXPECT_EQ(t.rowText(1), std::string(80, ' ')) << t.screenDump();

    t.foreground();
    ExpectTerminalTakenAgain(t);
    Quit(t);
}

}  // namespace
