// SPDX-License-Identifier: MIT
// What reaches the terminal, counted in writes: the demo runs under strace,
// and the writes to the terminal are grouped by what caused them (a key
// read, a resize). Every frame must reach the terminal in one write, and a
// resize must repaint the screen once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using harness::SessionOptions;
using harness::TerminalSession;
namespace keys = harness::keys;

constexpr const char* kDemo = XPK_WINDOW_DEMO;

bool StraceWorks() {
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

// The writes to the terminal after one cause: the bytes of each.
struct Step {
    std::string cause;  // the read or signal line of the trace
    std::vector<long> writes;
};

// Splits a trace (strace -y, reads, writes and signals) at every read from
// the terminal that brought bytes and at every SIGWINCH and SIGCONT. Writes to other
// files (the frame being gathered, the signals' pipes) do not count.
std::vector<Step> Steps(const std::string& log) {
    std::ifstream in(log);
    std::vector<Step> steps(1, Step{"start", {}});
    for (std::string line; std::getline(in, line);) {
        const bool terminal = line.find("</dev/pts/") != std::string::npos;
        const auto result = line.rfind(" = ");  // strace pads before it
        const long n = result == std::string::npos ? -1 : std::atol(line.c_str() + result + 3);
        if (line.find("--- SIGWINCH") != std::string::npos ||
            line.find("--- SIGCONT") != std::string::npos ||
            (terminal && line.find("read(") != std::string::npos && n > 0)) {
            steps.push_back(Step{line, {}});
        } else if (terminal && line.find("write(") != std::string::npos) {
            steps.back().writes.push_back(n);
        }
    }
    return steps;
}

// The demo under strace, its trace going to log.
SessionOptions Traced(const std::string& log) {
    SessionOptions o;
    o.args = {"-qq", "-y", "-e", "trace=read,write", "-o", log, "--", kDemo};
    return o;
}

TEST(FrameWrites, EachFrameIsOneWriteAndAResizeRepaintsOnce) {
    if (!StraceWorks())
        GTEST_SKIP() << "strace cannot run here";
    const test_support::TempDir dir;
    const std::string log = dir / "trace";
    TerminalSession t("strace", Traced(log));
    ASSERT_TRUE(t.waitForText(25, 1, "ready ", 20s)) << t.screenDump();
    // One key at a time, each drawn before the next is sent: a read that
    // brings several keys draws a frame for each.
    t.send("a");
    ASSERT_TRUE(t.waitForText(6, 20, "a ")) << t.screenDump();
    t.send("b");
    ASSERT_TRUE(t.waitForText(6, 20, "ab ")) << t.screenDump();
    t.send(keys::kTab);
    ASSERT_TRUE(t.waitForText(25, 1, "completed 1 current 2")) << t.screenDump();
    t.send(keys::kSpace);
    ASSERT_TRUE(t.waitForText(25, 1, "completed 2 current 2 check 0")) << t.screenDump();
    t.resize(30, 100);
    // Centred: two rows down and ten columns to the right.
    ASSERT_TRUE(t.waitForText(27, 11, "completed 2 current 2 check 0")) << t.screenDump();
    t.send(keys::kTab);  // to the list, which Tab leaves for the first button
    ASSERT_TRUE(t.waitFor([](const TerminalSession& s) { return s.cursorRow() == 12; }))
        << t.screenDump();
    t.send(keys::kTab);
    ASSERT_TRUE(t.waitForText(27, 11, "completed 3 current 4")) << t.screenDump();
    t.send(keys::kCtrlC);
    ASSERT_EQ(t.waitExit(), 128 + SIGINT) << t.screenDump();

    const std::vector<Step> steps = Steps(log);
    int frames = 0, resizes = 0;
    for (std::size_t k = 1; k < steps.size(); ++k) {
        const Step& s = steps[k];
        EXPECT_LE(s.writes.size(), 1u) << "after " << s.cause;
        frames += s.writes.size() == 1;
        if (s.cause.find("SIGWINCH") != std::string::npos) {
            ++resizes;
            // The whole screen, once: 2,000 cells and their colours.
            ASSERT_EQ(s.writes.size(), 1u) << "after " << s.cause;
            EXPECT_GT(s.writes[0], 2000);
            EXPECT_LT(s.writes[0], 2 * 2000 + 1000);
        }
    }
    EXPECT_EQ(resizes, 1);
    // a, b, Tab, Space, the resize, Tab twice, and Ctrl-C giving the terminal
    // back.
    EXPECT_GE(frames, 8);
}

// Brought back to the foreground, the program draws the screen once: curses
// takes the terminal again without drawing the screen of before, and the
// screen follows in one write.
TEST(FrameWrites, TheScreenTakenAgainAfterFgIsDrawnOnce) {
    if (!StraceWorks())
        GTEST_SKIP() << "strace cannot run here";
    const test_support::TempDir dir;
    const std::string log = dir / "trace";
    SessionOptions o = Traced(log);
    o.job_control = true;
    TerminalSession t("strace", o);
    ASSERT_TRUE(t.waitForText(25, 1, "ready ", 20s)) << t.screenDump();
    t.send("\x1a");
    ASSERT_TRUE(t.waitStopped()) << t.screenDump();
    t.foreground();
    ASSERT_TRUE(t.waitFor([](const TerminalSession& s) {
        return s.text(25, 1, 6) == "ready " && s.altScreen() && s.mouseTracking();
    })) << t.screenDump();
    t.send("x");
    ASSERT_TRUE(t.waitForText(6, 20, "x ")) << t.screenDump();
    t.send(keys::kCtrlC);
    ASSERT_TRUE(t.waitExit()) << t.screenDump();

    int continued = 0;
    for (const Step& s : Steps(log)) {
        if (s.cause.find("SIGCONT") == std::string::npos)
            continue;
        ++continued;
        long others = 0, frames = 0;
        for (const long n : s.writes) {
            if (n > 2000) {
                ++frames;
            } else {
                others += n;
            }
        }
        // One write holds the whole screen; the rest are curses's few
        // bytes that take the terminal again, no second screen.
        EXPECT_EQ(frames, 1) << "after " << s.cause;
        EXPECT_LT(others, 500) << "after " << s.cause;
        EXPECT_LE(s.writes.size(), 5u) << "after " << s.cause;
    }
    EXPECT_EQ(continued, 1);
}

}  // namespace
