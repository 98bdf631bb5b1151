// SPDX-License-Identifier: MIT
// The built program in a real terminal (a pseudo-terminal read through
// libvterm): from Enter on " Generate Interface Source " to the finished
// screen of the worst case, the module in place and the progress list's
// last lines shown. Each iteration starts the program afresh, types the
// names and is timed from the Enter alone; the median of the repetitions is
// the figure to compare.

#include <benchmark/benchmark.h>

#include <chrono>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/test_support.hpp"
#include "ui/tests/worst_case.hpp"

namespace {

using Clock = std::chrono::steady_clock;

void BenchEnterToFinishedWorstCase(benchmark::State& state) {
    for (auto _ : state) {
        const ui_test::TempDir dir;
        auto t = ui_test::StartWorstCase(dir.path());
        if (!t) {
            state.SkipWithError("the form did not come up");
            return;
        }
        const auto module = dir.path() / "WORST.QRN";
        const auto start = Clock::now();
        t->send(harness::keys::kEnter);
        const bool done = t->waitFor(
            [&](const harness::TerminalSession& s) {
                return ui_test::WorstCaseFinished(s, module);
            },
            std::chrono::seconds(20));
        const auto finished = Clock::now();
        if (!done) {
            state.SkipWithError("the finished screen did not come");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(finished - start).count());
        t->send(harness::keys::kCtrlC);
        t->waitExit();
    }
}
BENCHMARK(BenchEnterToFinishedWorstCase)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
