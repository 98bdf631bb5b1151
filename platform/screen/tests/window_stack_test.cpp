// SPDX-License-Identifier: MIT
// Paced showing: a burst of presentPaced() calls reaches the terminal at most
// once a frame, and what was left pending is shown by flush() or a wait. The
// window stack's clock is the test's, so that the frames fall where it says.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/screen/tests/headless_terminal.hpp"
#include "platform/screen/window_stack.hpp"

namespace platform {
namespace {

TEST(WindowStack, PacedShowingKeepsTheLastFramePending) {
    HeadlessTerminal term;
    std::chrono::steady_clock::time_point now{};
    WindowStack window_stack(term, [&now] { return now; });
    window_stack.present();
    ASSERT_EQ(term.presents, 1);

    // A burst within one frame: nothing reaches the terminal.
    for (int i = 0; i < 1000; ++i) {
        window_stack.screen().put(1, 1, std::to_string(i), 0x07);
        EXPECT_FALSE(window_stack.frameDue());
        window_stack.presentPaced();
    }
    EXPECT_EQ(term.presents, 1);
    now += kFrameTime - std::chrono::nanoseconds(1);
    window_stack.presentPaced();
    EXPECT_EQ(term.presents, 1);
    // Once the frame has passed, the next paced call shows at once.
    now += std::chrono::nanoseconds(1);
    EXPECT_TRUE(window_stack.frameDue());
    window_stack.screen().put(1, 1, "new", 0x07);
    window_stack.presentPaced();
    EXPECT_EQ(term.presents, 2);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "new");
    EXPECT_FALSE(window_stack.frameDue());

    // What a frame left pending is shown by flush(), once.
    window_stack.screen().put(1, 1, "999", 0x07);
    window_stack.presentPaced();
    EXPECT_EQ(term.presents, 2);
    window_stack.flush();
    EXPECT_EQ(term.presents, 3);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "999");
    window_stack.flush();  // nothing pending: nothing sent
    EXPECT_EQ(term.presents, 3);

    // A wait for input shows the pending screen first.
    window_stack.screen().put(1, 1, "key", 0x07);
    window_stack.presentPaced();
    term.push(Key::Enter);
    EXPECT_EQ(window_stack.waitEvent().key, Key::Enter);
    EXPECT_EQ(term.shown.rowBytes(1).substr(0, 3), "key");
    EXPECT_THROW(window_stack.waitEvent(), HeadlessInputExhausted);
}

}  // namespace
}  // namespace platform
