// SPDX-License-Identifier: MIT
// The list box at 10 and at 100,000 records: appending a progress line and
// scrolling by one must cost the same whatever the length.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/screen/tests/headless_terminal.hpp"
#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"

namespace {

using namespace platform;

// A list like the main form's progress list: 7 rows by 67 columns of
// 255-byte lines.
struct ListForm {
    HeadlessTerminal term;
    WindowStack window_stack{term};
    platform::Records records;
    Window window;

    explicit ListForm(std::size_t n)
        : records(n, std::string(255, 'p')),
          window(window_stack, WindowDef{4,
                                         5,
                                         20,
                                         71,
                                         {Paint{1, 1, 20, 71, ' ', 0x70}},
                                         {},
                                         {ListBox{.id = 1,
                                                  .row = 8,
                                                  .col = 3,
                                                  .rows = 7,
                                                  .cols = 67,
                                                  .records = &records,
                                                  .attr = 0x70,
                                                  .highlight_attr = 0x1F},
                                          Button{.id = 2,
                                                 .row = 16,
                                                 .col = 22,
                                                 .caption = " Go ",
                                                 .attr = 0x70,
                                                 .focus_attr = 0x1F}}}) {
        window.moveTo(1);
        window.highlight(1, n - 1);
    }
};

void AppendAndShow(benchmark::State& state) {
    ListForm f(static_cast<std::size_t>(state.range(0)));
    const std::string line(255, 'n');
    for (auto _ : state) {
        f.records.push_back(line);
        f.window.highlight(1, f.records.size() - 1);
        f.window.redisplayField(1);
        f.window_stack.presentPaced();
        f.records.pop_back();  // keeps the length as set
    }
    benchmark::DoNotOptimize(f.term.shown.at(14, 10));
}

void ScrollByOne(benchmark::State& state) {
    ListForm f(static_cast<std::size_t>(state.range(0)));
    const std::size_t last = f.records.size() - 1;
    std::size_t i = 0;
    for (auto _ : state) {
        f.window.highlight(1, last - (i++ & 1));
        f.window.redisplayField(1);
        f.window_stack.presentPaced();
    }
    benchmark::DoNotOptimize(f.term.shown.at(14, 10));
}

// Up or Down and then Enter through the event loop: two keys, one completion,
// each shown to the terminal.
void KeyScrollThroughRun(benchmark::State& state) {
    ListForm f(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) {
        f.term.push(Event::ofKey((i++ & 1) ? Key::Down : Key::Up));
        f.term.push(Event::ofKey(Key::Enter));
        benchmark::DoNotOptimize(f.window.run());
    }
}

BENCHMARK(AppendAndShow)->Arg(10)->Arg(100000);
BENCHMARK(ScrollByOne)->Arg(10)->Arg(100000);
BENCHMARK(KeyScrollThroughRun)->Arg(10)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
