// SPDX-License-Identifier: MIT
// Paced showing: a burst of presentPaced() calls reaches the terminal at most
// once a frame, and what was left pending is shown by flush() or a wait. The
// console's clock is the test's, so that the frames fall where it says.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/screen/console.hpp"
#include "platform/screen/tests/headless_terminal.hpp"

namespace platform {
namespace {

TEST(Console, PacedShowingKeepsTheLastFramePending) {
    HeadlessTerminal term;
    std::chrono::steady_clock::time_point now{};
    Console console(term, [&now] { return now; });
    console.present();
    ASSERT_EQ(term.presents, 1);

    // A burst within one frame: nothing reaches the terminal.
    for (int i = 0; i < 1000; ++i) {
        console.screen().put(1, 1, std::to_string(i), 0x07);
        EXPECT_FALSE(console.frameDue());
        console.presentPaced();
    }
    EXPECT_EQ(term.presents, 1);
    now += kFrameTime - std::chrono::nanoseconds(1);
    console.presentPaced();
    EXPECT_EQ(term.presents, 1);
    // Once the frame has passed, the next paced call shows at once.
    now += std::chrono::nanoseconds(1);
    EXPECT_TRUE(console.frameDue());
    console.screen().put(1, 1, "new", 0x07);
    console.presentPaced();
    EXPECT_EQ(term.presents, 2);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "new");
    EXPECT_FALSE(console.frameDue());

    // What a frame left pending is shown by flush(), once.
    console.screen().put(1, 1, "999", 0x07);
    console.presentPaced();
    EXPECT_EQ(term.presents, 2);
    console.flush();
    EXPECT_EQ(term.presents, 3);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "999");
    console.flush();  // nothing pending: nothing sent
    EXPECT_EQ(term.presents, 3);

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
