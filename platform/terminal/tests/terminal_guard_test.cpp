// SPDX-License-Identifier: MIT
// The program's own ways to end with the terminal taken over (a fatal error
// through std::terminate, a hang-up or Ctrl-C seen by the program itself),
// on a terminal that takes no output (stopped as by XOFF: every write to it
// waits, as on a terminal that has stopped reading).

#include "platform/terminal/terminal_guard.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/core/exit_cleanup.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A wait for the end fails only after this long: an end that waits on the
// terminal never comes at all.
constexpr auto kEndLimit = 20s;

struct OwnEnding {
    const char* name;
    void (*end)();
    int signal;  // the signal the parent must see
};

void PrintTo(const OwnEnding& e, std::ostream* os) {
    *os << e.name;
}

class TerminalGuardOnStoppedTerminal : public testing::TestWithParam<OwnEnding> {};

TEST_P(TerminalGuardOnStoppedTerminal, RemovesTheFileAndGivesTheModesBackAtOnce) {
    const OwnEnding& e = GetParam();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios cooked{};
    ASSERT_EQ(tcgetattr(slave, &cooked), 0);
    ASSERT_TRUE(cooked.c_lflag & ICANON);

    const test_support::TempDir dir;
    const fs::path temp = dir.path() / "half-written.tmp";
    std::ofstream(temp) << "in use\n";
    int ended[2];
    ASSERT_EQ(pipe(ended), 0);  // the child holds the write end until it ends

    test_support::ChildProcess child([&] {
        dup2(slave, STDERR_FILENO);  // the fatal error's message goes there too
        platform::TerminalGuard guard(slave, cooked, "\x1b[?1049l\x1b[?25h");
        termios raw = cooked;
        cfmakeraw(&raw);
        tcsetattr(slave, TCSANOW, &raw);
        platform::RegisterExitCleanup(temp.c_str());
        tcflow(slave, TCOOFF);
        e.end();
        return 0;
    });
    ASSERT_TRUE(child.started());
    close(ended[1]);
    pollfd end_seen{ended[0], POLLIN, 0};
    const int ready =
        poll(&end_seen, 1, static_cast<int>(std::chrono::milliseconds(kEndLimit).count()));
    close(ended[0]);
    EXPECT_EQ(ready, 1) << "still running";
    if (ready != 1)
        child.kill(SIGKILL);
    EXPECT_EQ(child.wait(), test_support::ChildEnd::killedBy(e.signal));
    EXPECT_FALSE(fs::exists(temp)) << "registered file left behind";
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag, cooked.c_lflag);
    EXPECT_EQ(after.c_iflag, cooked.c_iflag);
    EXPECT_EQ(after.c_oflag, cooked.c_oflag);
    close(slave);
    close(master);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TerminalGuardOnStoppedTerminal,
    testing::Values(
        OwnEnding{"FatalError",
                  [] {
                      try {
                          throw std::runtime_error("lost");
                      } catch (...) {
                          std::terminate();
                      }
                  },
                  SIGABRT},
        OwnEnding{"HangUpSeen", [] { platform::TerminalGuard::endBySignal(SIGHUP); }, SIGHUP},
        OwnEnding{"CtrlCTyped", [] { platform::TerminalGuard::endBySignal(SIGINT); }, SIGINT}),
    [](const testing::TestParamInfo<OwnEnding>& info) { return std::string(info.param.name); });

}  // namespace
