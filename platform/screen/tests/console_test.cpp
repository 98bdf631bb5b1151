// SPDX-License-Identifier: MIT
// Paced showing: a burst of presentPaced() calls reaches the terminal at most
// once a frame, and what was left pending is shown by flush() or a wait.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/screen/console.hpp"
#include "platform/screen/tests/headless_terminal.hpp"

namespace platform {
namespace {

TEST(Console, PacedShowingKeepsTheLastFramePending) {
    HeadlessTerminal term;
    Console console(term);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) {
        console.screen().put(1, 1, std::to_string(i), 0x07);
        console.presentPaced();
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // One frame per started 1/60 s at most.
    const auto frames = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 16;
    EXPECT_GE(term.presents, 1);
    EXPECT_LE(term.presents, frames + 2);
    console.flush();
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "999");
    const int shown = term.presents;
    console.flush();  // nothing pending: nothing sent
    EXPECT_EQ(term.presents, shown);

    // After a frame has passed, the next paced call shows at once.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    console.screen().put(1, 1, "new", 0x07);
    console.presentPaced();
    EXPECT_EQ(term.presents, shown + 1);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "new");

    // A wait for input shows the pending screen first.
    console.screen().put(1, 1, "key", 0x07);
    console.presentPaced();
    term.push(Key::Enter);
    EXPECT_EQ(console.waitEvent().key, Key::Enter);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "key");
    EXPECT_THROW(console.waitEvent(), HeadlessInputExhausted);
}

}  // namespace
}  // namespace platform
