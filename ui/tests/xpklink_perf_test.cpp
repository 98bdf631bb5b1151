// SPDX-License-Identifier: MIT
// Timings of the built program in a real terminal: from start to a usable
// form, and the engine's worst case shown line by line. Run on their own
// (RUN_SERIAL), so that other tests do not share the machine meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "ui/main_form.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using Clock = std::chrono::steady_clock;
namespace keys = harness::keys;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

bool Sanitized() {
#ifdef XPK_SANITIZED
    return true;
#else
    return false;
#endif
}

std::string RoutineName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", i);
    return name;
}

// 255 functions of 64 parameters each, the types running round STRING,
// SHORT, LONG and REAL.
std::string WorstCaseBinary() {
    std::vector<XpkRoutine> routines;
    for (int i = 1; i <= 255; ++i) {
        XpkRoutine r{RoutineName(i), true, {}};
        for (int p = 0; p < 64; ++p) {
            r.params.push_back(static_cast<std::uint8_t>(p % 4));
        }
        routines.push_back(r);
    }
    return BuildXpk(routines);
}

// A prototype file of 65,471 bytes that declares every function in its last
// lines, after text that the search must pass over.
std::string WorstCasePrototypes() {
    std::string declarations;
    for (int i = 1; i <= 255; ++i) {
        declarations += "    FUNC(" + RoutineName(i) + "),LONG\r\n";
    }
    const std::size_t total = 65471;
    const std::string filler = "    PROC(FILLER),LONG\r\n";
    std::string text;
    while (text.size() + filler.size() + declarations.size() <= total) {
        text += filler;
    }
    const std::size_t rest = total - declarations.size() - text.size();
    if (rest > 0) {
        text += std::string(rest - 2, ' ') + "\r\n";
    }
    return text + declarations;
}

TEST(XpklinkPerformance, StartToUsableFormUnder50ms) {
    TempDir dir;
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        const auto start = Clock::now();
        auto t = StartXpklink(dir.path().string());
        const auto ready = Clock::now();
        ASSERT_TRUE(t);
        times.push_back(Milliseconds(ready - start));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("start to usable form: min %.1f ms, median %.1f ms, max %.1f ms\n", times.front(),
                median, times.back());
    RecordProperty("median_start_ms", std::to_string(median));
    if (Sanitized()) {
        GTEST_SKIP() << "timings under sanitizers say nothing";
    }
    EXPECT_LT(median, 50.0);
}

TEST(XpklinkPerformance, WorstCaseGenerationShownInUnderASecond) {
    TempDir dir;
    const std::string prototypes = WorstCasePrototypes();
    ASSERT_EQ(prototypes.size(), 65471u);
    WriteFile(dir.path() / "WORST.BIN", WorstCaseBinary());
    WriteFile(dir.path() / "WORST.CPY", prototypes);
    auto t = StartXpklink(dir.path().string());
    ASSERT_TRUE(t);
    for (const char* name : {"WORST.BIN", "WORST.CPY", "WORST.QRN"}) {
        t->send(name);
        t->send(keys::kTab);
    }
    t->send(keys::kTab);  // check box
    t->send(keys::kTab);  // generate button
    ASSERT_TRUE(t->waitFor([](const harness::TerminalSession& s) {
        return s.cursorRow() == 19 && s.cursorCol() == 26;
    })) << t->screenDump();
    t->resetByteCount();

    // The last seven lines are the last routine's parameters 58 to 64.
    const std::vector<std::string> last_lines = {
        "Parameter Type         : SHORT ", "Parameter Type         : LONG  ",
        "Parameter Type         : SREAL ", "Parameter Type         : STRING",
        "Parameter Type         : SHORT ", "Parameter Type         : LONG  ",
        "Parameter Type         : SREAL "};
    const fs::path module = dir.path() / "WORST.QRN";
    int frames_seen = 0;
    std::string last_shown;
    bool shown_while_running = false;  // lines on screen before the module is there
    const auto start = Clock::now();
    t->send(keys::kEnter);
    const bool done = t->waitFor(
        [&](const harness::TerminalSession& s) {
            const std::string shown = s.text(11, 7, 40) + s.text(17, 7, 40);
            if (shown != last_shown) {
                ++frames_seen;
                last_shown = shown;
            }
            const bool written = fs::exists(module);
            if (!written && !ui::Clip(s.text(11, 7, 40)).empty()) {
                shown_while_running = true;
            }
            if (!written || s.cursorRow() != 17) {
                return false;
            }
            for (int i = 0; i < 7; ++i) {
                if (s.text(11 + i, 7, 31) != last_lines[static_cast<std::size_t>(i)]) {
                    return false;
                }
            }
            return true;
        },
        std::chrono::seconds(20));
    const double elapsed = Milliseconds(Clock::now() - start);
    ASSERT_TRUE(done) << t->screenDump();
    const std::string text = ReadFile(module);
    EXPECT_NE(text.find("\tROUTINEID = BINID+255\r\n\tRETURN(BINLONG(ROUTINEID))\r\n"),
              std::string::npos);
    std::printf(
        "worst case (16,831 lines): %.1f ms to the finished screen, %d list states seen, "
        "%llu bytes sent to the terminal\n",
        elapsed, frames_seen, static_cast<unsigned long long>(t->bytesReceived()));
    RecordProperty("worst_case_ms", std::to_string(elapsed));
    EXPECT_TRUE(shown_while_running);
    if (!Sanitized()) {
        EXPECT_LT(elapsed, 1000.0);
    }
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kTab);
    t->send(keys::kEnter);
    EXPECT_EQ(t->waitExit(), 0);
}

}  // namespace
