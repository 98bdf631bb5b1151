// SPDX-License-Identifier: MIT
// The harness against a real ncursesw program: what curses emits for colours,
// glyphs, the alternate screen, mouse and resize must read back as drawn, and
// a long scrolling list must be kept up with.

#include <gtest/gtest.h>

#include <string>

#include "tests/harness/terminal_session.hpp"

#ifndef HARNESS_CURSES_PROBE
#error "HARNESS_CURSES_PROBE must name the curses probe program"
#endif

namespace harness {
namespace {

TEST(CursesSession, ScreenInputAndResizeOfACursesProgram) {
    TerminalSession t(HARNESS_CURSES_PROBE);
    ASSERT_TRUE(t.waitForText(4, 1, "ready")) << t.screenDump();
    EXPECT_TRUE(t.altScreen());
    EXPECT_EQ(t.text(1, 1, 12), "curses probe");
    CellView title = t.cell(1, 1);
    EXPECT_EQ(title.fg, 3);
    EXPECT_EQ(title.bg, 4);
    EXPECT_TRUE(title.bold);
    EXPECT_EQ(t.cell(1, 13).bg, -1);  // use_default_colors: the terminal's own
    EXPECT_EQ(t.cell(2, 1).text, "█");
    EXPECT_EQ(t.text(3, 1, 10), "size 25x80");

    t.click(7, 33);
    ASSERT_TRUE(t.waitForText(4, 1, "click 7 33 ")) << t.screenDump();
    t.send(keys::kUp);
    ASSERT_TRUE(t.waitForText(4, 1, "key up ")) << t.screenDump();

    t.resize(30, 100);
    ASSERT_TRUE(t.waitForText(3, 1, "size 30x100")) << t.screenDump();

    t.send("q");
    ASSERT_EQ(t.waitExit(), 0) << t.screenDump();
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.cursorVisible());
}

TEST(CursesSession, LongProgressListIsKeptUpWith) {
    TerminalSession t(HARNESS_CURSES_PROBE);
    ASSERT_TRUE(t.waitForText(4, 1, "ready")) << t.screenDump();
    t.resetByteCount();
    auto start = std::chrono::steady_clock::now();
    t.send("l");
    ASSERT_TRUE(t.waitForText(4, 1, "list done", 60s)) << t.screenDump();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    RecordProperty("list_ms", static_cast<int>(ms.count()));
    RecordProperty("list_bytes", std::to_string(t.bytesReceived()));
    // The window spans rows 6 to 20; its last line holds the last entry.
    EXPECT_EQ(t.text(20, 3, 14), "progress 16830") << t.screenDump();
    EXPECT_EQ(t.text(19, 3, 14), "progress 16829") << t.screenDump();
    EXPECT_GT(t.bytesReceived(), 16831u * 10u);
}

}  // namespace
}  // namespace harness
