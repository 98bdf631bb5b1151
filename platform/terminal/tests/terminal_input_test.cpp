// SPDX-License-Identifier: MIT
// The terminal's input as it reaches the demo program through a real
// pseudo-terminal: bytes that make no key, however many, and keys and
// clicks whose sequences arrive in pieces, with gaps between them. The
// demo's status line shows what the entry field holds.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/terminal_session.hpp"

namespace {

using harness::SessionOptions;
using harness::TerminalSession;
using namespace std::chrono_literals;

constexpr const char* kDemo = XPK_WINDOW_DEMO;

// The demo with SIGHUP ignored, so that only the program's own reading can
// tell that the terminal hung up.
SessionOptions HangUpIgnored() {
    SessionOptions o;
    o.args = {"-c", "trap '' HUP; exec \"$0\"", kDemo};
    return o;
}

// The status line as far as the terminal's 80 columns show it; the blank
// after a status that fits makes the match exact.
bool WaitStatus(TerminalSession& t, const std::string& status) {
    return t.waitForText(25, 1, (status + " ").substr(0, 80));
}

std::string Status(int completed, int current, int check, const std::string& entry) {
    return "completed " + std::to_string(completed) + " current " + std::to_string(current) +
           " check " + std::to_string(check) + " entry [" + entry + "] list 0";
}

// The program's voluntary context switches, and whether it sleeps in poll
// now: once both show that it slept again after a send, it has read all that
// was sent. Without a readable wchan there is nothing to tell.
struct Sleep {
    long switches = -1;
    bool in_poll = false;
    bool gone = true;  // ended: nothing more will be read
};

Sleep SleepOf(int pid) {
    Sleep s;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("State:"))
            s.gone = line.find('Z') != std::string::npos || line.find('X') != std::string::npos;
        if (line.starts_with("voluntary_ctxt_switches:"))
            s.switches = std::atol(line.c_str() + line.find(':') + 1);
    }
    std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
    std::string where;
    wchan >> where;
    s.in_poll = where.find("poll") != std::string::npos;
    return s;
}

// Sends bytes and waits until the program has woken for them and waits
// again, so that each send is a read of its own, as a terminal's keys are
// when typed.
void SendAlone(TerminalSession& t, std::string_view bytes) {
    const long before = SleepOf(t.pid()).switches;
    t.send(bytes);
    if (before < 0)
        return;
    t.waitFor([&](const TerminalSession&) {
        const Sleep now = SleepOf(t.pid());
        return now.gone || (now.in_poll && now.switches > before);
    });
}

struct Undecodable {
    const char* name;
    std::string bytes;
    std::string typed;  // what each time adds to the field
    int count;
};

void PrintTo(const Undecodable& u, std::ostream* os) {
    *os << u.name << " x" << u.count;
}

class UndecodableBytes : public testing::TestWithParam<Undecodable> {};

// Bytes that make no character in a UTF-8 locale (a Latin-1 terminal's
// letters among them) are dropped, each time they come: the field keeps its
// text, the program goes on, and only a real hang-up ends it.
TEST_P(UndecodableBytes, AreDroppedAndOnlyAHangUpEndsTheProgram) {
    const Undecodable& u = GetParam();
    TerminalSession t("/bin/sh", HangUpIgnored());
    ASSERT_TRUE(WaitStatus(t, "ready")) << t.screenDump();
    t.send("CAF");
    ASSERT_TRUE(t.waitForText(6, 20, "CAF ")) << t.screenDump();
    std::string expected = "CAF";
    for (int k = 0; k < u.count; ++k) {
        SendAlone(t, u.bytes);
        expected += u.typed;
    }
    t.send("E\t");
    expected += "E";
    expected.resize(std::min<std::size_t>(expected.size(), 64));  // the field's capacity
    EXPECT_TRUE(WaitStatus(t, Status(1, 2, 1, expected))) << t.screenDump();
    EXPECT_TRUE(t.running());

    t.hangUp();
    EXPECT_EQ(t.waitExit(), 128 + SIGHUP);
}

std::vector<Undecodable> UndecodableCases() {
    const std::vector<Undecodable> patterns = {
        {"LatinOneEAcute", "\xe9", "", 0},      {"LoneContinuation", "\x80", "", 0},
        {"BrokenPair", "\xc3\x28", "(", 0},     {"NeverInUtf8", "\xff\xfe", "", 0},
        {"LeadThenLetter", "\xe9\x41", "A", 0},
    };
    std::vector<Undecodable> out;
    for (const Undecodable& p : patterns) {
        for (const int count : {1, 99, 100, 1000}) {
            Undecodable u = p;
            u.count = count;
            out.push_back(u);
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Patterns, UndecodableBytes, testing::ValuesIn(UndecodableCases()),
                         [](const testing::TestParamInfo<Undecodable>& info) {
                             return std::string(info.param.name) + "x" +
                                    std::to_string(info.param.count);
                         });

// A key or click after CALENDAR.BIN is typed, followed by X and Tab, and the
// status that must show once all of it has been read.
struct Sequence {
    const char* name;
    std::string bytes;
    std::string status;
};

struct Split {
    Sequence sequence;
    std::size_t at;  // bytes sent before the gap
    std::chrono::milliseconds gap;
};

void PrintTo(const Split& s, std::ostream* os) {
    *os << s.sequence.name << " split after " << s.at << " with " << s.gap.count() << " ms";
}

class SplitSequence : public testing::TestWithParam<Split> {};

TEST_P(SplitSequence, DecodesAsTheWholeAndTypesNoneOfIt) {
    const Split& s = GetParam();
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitStatus(t, "ready")) << t.screenDump();
    t.send("CALENDAR.BIN");
    ASSERT_TRUE(t.waitForText(6, 20, "CALENDAR.BIN ")) << t.screenDump();
    t.send(std::string_view(s.sequence.bytes).substr(0, s.at));
    std::this_thread::sleep_for(s.gap);  // the link's gap; nothing is timed
    t.send(std::string_view(s.sequence.bytes).substr(s.at));
    t.send("X\t");
    EXPECT_TRUE(WaitStatus(t, s.sequence.status)) << t.screenDump();
    EXPECT_TRUE(t.running());
}

std::vector<Split> SplitCases() {
    const std::vector<Sequence> sequences = {
        {"Left", "\x1b[D", Status(1, 2, 1, "CALENDAR.BIXN")},
        {"Up", "\x1b[A", Status(1, 2, 1, "CALENDAR.BINX")},  // stays in the first field
        {"Home", "\x1b[1~", Status(1, 2, 1, "XCALENDAR.BIN")},
        {"ShiftTab", "\x1b[Z", Status(1, 5, 1, "CALENDAR.BIN")},  // X and Tab on a button
        // A press and its release on the check box: it toggles; X and Tab
        // do nothing that shows there.
        {"Click", "\x1b[<0;14;7M\x1b[<0;14;7m", Status(2, 2, 0, "CALENDAR.BIN")},
        // Ctrl-Up, which names no key of the program: dropped whole.
        {"Unknown", "\x1b[1;5A", Status(1, 2, 1, "CALENDAR.BINX")},
        // Esc alone does nothing; the letter typed after it is typed.
        {"EscThenLetter", "\x1b", Status(1, 2, 1, "CALENDAR.BINX")},
    };
    std::vector<Split> out;
    for (const Sequence& q : sequences) {
        const std::size_t press =
            q.bytes.find('M') == std::string::npos ? q.bytes.size() : q.bytes.find('M') + 1;
        // Every split point of the key (of a click's press) with no gap and
        // a short one; after the Esc and before the last byte with a second.
        for (std::size_t at = 1; at < press; ++at) {
            for (const auto gap : {0ms, 50ms})
                out.push_back({q, at, gap});
        }
        out.push_back({q, 1, 1000ms});
        if (press > 2)
            out.push_back({q, press - 1, 1000ms});
        if (q.bytes.size() == 1) {  // Esc alone: the letter after no gap and a short one
            out.push_back({q, 1, 0ms});
            out.push_back({q, 1, 50ms});
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Gaps, SplitSequence, testing::ValuesIn(SplitCases()),
                         [](const testing::TestParamInfo<Split>& info) {
                             return std::string(info.param.sequence.name) + "After" +
                                    std::to_string(info.param.at) + "Gap" +
                                    std::to_string(info.param.gap.count()) + "ms";
                         });

}  // namespace
