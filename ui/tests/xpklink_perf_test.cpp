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
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/form_layout.hpp"
#include "ui/tests/test_support.hpp"
#include "ui/tests/worst_case.hpp"

namespace {

using namespace ui_test;
using Clock = std::chrono::steady_clock;
namespace keys = harness::keys;

// Two tests drive the program through a terminal session and time it on the steady clock. Each
// prints its figures and records one as a test property before its limit is applied, so a
// sanitized build still reports them. There the first test ends as skipped, while the second drops
// just the limit and still checks the module and the exit code.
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

TEST(XpklinkPerformance, StartToUsableFormUnder50ms) {
    TempDir dir;
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        // The session from the previous pass is destroyed at the end of that pass, so its teardown
        // stays outside the measured span.
        const auto start = Clock::now();
        auto t = StartXpklink(dir.path().string());
        const auto ready = Clock::now();
        ASSERT_TRUE(t);
        times.push_back(Milliseconds(ready - start));
    }
    std::sort(times.begin(), times.end());
    // Nine sorted runs give index 9 / 2 = 4, the middle one, so up to four slow starts cannot push
    // the result over the limit.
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
    ASSERT_EQ(WorstCasePrototypes().size(), 65471u);
    auto t = StartWorstCase(dir.path());
    ASSERT_TRUE(t);
    t->resetByteCount();

    const fs::path module = dir.path() / "WORST.QRN";
    const ScreenArea& list = MainFormLayout().list;
    int frames_seen = 0;
    std::string last_shown;
    const auto start = Clock::now();
    t->send(keys::kEnter);
    const bool done = t->waitFor(
        [&](const harness::TerminalSession& s) {
            const std::string shown =
                s.text(list.row, list.col, list.cols) + s.text(list.lastRow(), list.col, list.cols);
            if (shown != last_shown) {
                ++frames_seen;
                last_shown = shown;
            }
            return WorstCaseFinished(s, module);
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
