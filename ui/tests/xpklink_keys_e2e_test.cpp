// SPDX-License-Identifier: MIT
// Keys typed into the program's name fields in a real terminal: control
// characters that no form binds (Ctrl-A to Ctrl-_) are keys of no meaning,
// and none is ever stored in a name, in the form's fields or in the file
// selection dialog's mask; a key whose sequence arrives in pieces is that
// key, and none of its bytes is typed.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "tests/support/temp_dir.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/form_layout.hpp"

namespace {

namespace keys = harness::keys;
using harness::TerminalSession;
using ui_test::ScreenArea;

// Ctrl-A to Ctrl-_ less those that are keys: Ctrl-C (ends the program),
// Ctrl-H (Backspace), Tab, Ctrl-J and Ctrl-M (Enter), Ctrl-Z (the suspend
// key) and Esc.
std::vector<char> UnboundControlCodes() {
    std::vector<char> out;
    for (int code = 1; code < 0x20; ++code) {
        if (code != 3 && code != 8 && code != 9 && code != 10 && code != 13 && code != 26 &&
            code != 27)
            out.push_back(static_cast<char>(code));
    }
    return out;
}

// Each code typed between two letters: the field shows the two letters side
// by side, the caret right after them; Backspace twice empties it again.
void ExpectNoneStored(TerminalSession& t, const ScreenArea& field) {
    const int row = field.row, col = field.col, width = field.cols;
    for (const char code : UnboundControlCodes()) {
        SCOPED_TRACE("Ctrl-" + std::string(1, static_cast<char>(code + 0x40)));
        t.send(std::string("A") + code + "B");
        EXPECT_TRUE(t.waitFor([&](const TerminalSession& s) {
            return s.text(row, col, width) == "AB" + std::string(width - 2, ' ') &&
                   s.cursorRow() == row && s.cursorCol() == col + 2;
        })) << t.screenDump();
        t.send(keys::kBackspace);
        t.send(keys::kBackspace);
        ASSERT_TRUE(t.waitFor([&](const TerminalSession& s) {
            return s.text(row, col, width) == std::string(width, ' ') && s.cursorCol() == col;
        })) << t.screenDump();
    }
}

TEST(XpklinkControlKeys, AreNeverStoredInANameOfTheFormOrTheDialog) {
    const test_support::TempDir dir;
    auto t = ui_test::StartXpklink(dir.path().string());
    ASSERT_TRUE(t);
    // The form's first field.
    ExpectNoneStored(*t, ui_test::MainFormLayout().binary);
    // Left blank, it opens the dialog, the cursor in its list; Tab goes on
    // to the mask, which is emptied first.
    const ScreenArea& mask = ui_test::FileDialogLayout().mask;
    t->send(keys::kTab);
    ASSERT_TRUE(t->waitForAnywhere("File Selection Dialog")) << t->screenDump();
    t->send(keys::kTab);
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) { return s.cursorRow() == mask.row; }))
        << t->screenDump();
    t->send(keys::kEnd);
    for (int k = 0; k < mask.cols; ++k)
        t->send(keys::kBackspace);
    ASSERT_TRUE(t->waitForText(mask.row, mask.col, std::string(mask.cols, ' '))) << t->screenDump();
    ExpectNoneStored(*t, mask);
    EXPECT_TRUE(t->running());
}

// Up, its Esc 50 ms ahead of the rest, as over a slow link: the first field
// keeps its name, the cursor stays in it, and nothing of the sequence is
// typed there.
TEST(XpklinkKeys, AKeyThatArrivesInPiecesIsTypedAsNothing) {
    const test_support::TempDir dir;
    auto t = ui_test::StartXpklink(dir.path().string());
    ASSERT_TRUE(t);
    const ScreenArea& field = ui_test::MainFormLayout().binary;
    t->send("CALENDAR.BIN");
    ASSERT_TRUE(t->waitForText(field.row, field.col, "CALENDAR.BIN ")) << t->screenDump();
    t->send("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the link's gap
    t->send("[A");
    t->send("X");
    const std::string typed = "CALENDAR.BINX";
    EXPECT_TRUE(
        t->waitForText(field.row, field.col, typed + std::string(field.cols - typed.size(), ' ')))
        << t->screenDump();
    EXPECT_EQ(t->cursorRow(), field.row);
}

}  // namespace
