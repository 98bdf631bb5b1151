// SPDX-License-Identifier: MIT
// The halt window: message layout, the exact cells of the window, its keys,
// Continue giving the screen back and Halt ending the program.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/program_exit.hpp"
#include "platform/screen/halt_text.hpp"
#include "platform/screen/halt_window.hpp"
#include "platform/screen/status_window.hpp"
#include "platform/screen/tests/headless_terminal.hpp"
#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"
#include "tests/support/screen_text.hpp"

namespace platform {
namespace {

using test_support::ScreenText;
using Lines = std::vector<std::string>;

struct LayoutCase {
    std::string text;
    Lines lines;
};

TEST(HaltText, CentresShortTextsAndBreaksLongOnes) {
    const std::string a44(44, 'a');
    const std::string w40(40, 'w');
    const std::string w38(38, 'w');
    const std::string long50(50, 'x');
    const std::vector<LayoutCase> cases = {
        {"Hello", {std::string(20, ' ') + "Hello"}},
        {"Hello    ", {std::string(20, ' ') + "Hello"}},  // trailing blanks cut first
        {"ab", {std::string(21, ' ') + "ab"}},
        {a44, {a44}},  // 44 is still centred: (45 - 44) / 2 = 0
        {"", {std::string(22, ' ')}},
        // 45 and more: broken, not centred
        {std::string(45, 'b'), {std::string(45, 'b')}},
        {w38 + " tail1 tail2", {w38 + " tail1", "tail2"}},
        {w40 + "\tabcd efgh", {w40 + " abcd", "efgh"}},              // tab breaks, shows as blank
        {std::string(45, 'c') + " d", {std::string(45, 'c'), "d"}},  // blank in column 46
        {long50, {std::string(45, 'x'), "xxxxx"}},                   // a long word is cut hard
        {w40 + "     next", {w40, "next"}},  // blanks at the break are dropped
        // CR and LF always start a line, also in short texts
        {"ab\ncd", {"ab", "cd"}},
        {"ab\rcd", {"ab", "cd"}},
        {"ab\r\ncd", {"ab", "cd"}},
        {"ab\n\ncd", {"ab", "", "cd"}},
        {"  lead\nx", {"  lead", "x"}},
        {"\x1b[2J \x01", {std::string(19, ' ') + "\x1b[2J \x01"}},  // control bytes stay glyphs
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LayoutHaltText(c.text), c.lines);
    }
}

TEST(HaltText, NoLineIsWiderThanTheArea) {
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += std::string(static_cast<std::size_t>(i % 13 + 1), 'k') + (i % 7 ? " " : "\t");
    }
    const Lines lines = LayoutHaltText(text);
    EXPECT_GT(lines.size(), 4u);
    std::size_t letters = 0;
    for (const auto& l : lines) {
        EXPECT_LE(l.size(), kHaltTextCols);
        letters += static_cast<std::size_t>(std::count(l.begin(), l.end(), 'k'));
    }
    std::size_t expected = 0;
    for (int i = 0; i < 200; ++i) {
        expected += static_cast<std::size_t>(i % 13 + 1);
    }
    EXPECT_EQ(letters, expected);  // nothing lost at the breaks
}

// A screen full of distinct cells, so that a restore that misses one shows.
void FillPattern(Screen& s) {
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            s.at(r, c) = Cell{static_cast<std::uint8_t>(r * 7 + c), static_cast<Attr>(r + c * 3)};
        }
    }
    s.cursor_row = 5;
    s.cursor_col = 6;
    s.cursor_shown = true;
}

struct Halt {
    HeadlessTerminal term;
    WindowStack window_stack{term};
    Screen seen;  // the screen as the halt window first showed it

    // Shows the halt window; on the first wait it records the screen and
    // queues the given keys.
    void show(std::string_view text, std::vector<Event> keys) {
        bool first = true;
        term.on_idle = [&, keys](HeadlessTerminal& t) {
            if (first) {
                seen = t.shown;
                first = false;
                for (const Event& e : keys) {
                    t.push(e);
                }
            }
        };
        ShowHaltWindow(window_stack, text);
    }
};

TEST(HaltWindow, CellsStandAtTheirRowsAndColumns) {
    Halt h;
    h.show("Could Not Open X.BIN", {Event::ofKey(Key::Enter)});
    const Screen& s = h.seen;
    // The frame: rows 8 to 18, columns 9 to 72.
    EXPECT_EQ(s.at(8, 9).ch, 0xC9);
    EXPECT_EQ(s.at(8, 72).ch, 0xBB);
    EXPECT_EQ(s.at(18, 9).ch, 0xC8);
    EXPECT_EQ(s.at(18, 72).ch, 0xBC);
    EXPECT_EQ(s.at(12, 9).ch, 0xBA);
    EXPECT_EQ(s.at(12, 72).ch, 0xBA);
    EXPECT_EQ(s.at(8, 8), Cell{});  // nothing outside
    EXPECT_EQ(s.at(19, 40), Cell{});
    EXPECT_NE(std::string(s.rowBytes(8)).find("System Status Window"), std::string::npos);
    EXPECT_EQ(ScreenText(s, 9, 24, 34), "Application Halted By STOP Command");
    // The message, centred in the 45 columns from screen column 19 of row 11.
    const std::string msg = "Could Not Open X.BIN";
    EXPECT_EQ(ScreenText(s, 11, 19, 45), std::string(12, ' ') + msg + std::string(13, ' '));
    for (int r = 12; r <= 14; ++r) {
        EXPECT_EQ(ScreenText(s, r, 19, 45), std::string(45, ' '));
    }
    // The double line across window row 8.
    EXPECT_EQ(ScreenText(s, 15, 10, 62), std::string(62, '\xCD'));
    // The buttons in window row 9 at columns 18, 31 and 40.
    EXPECT_EQ(ScreenText(s, 16, 26, 10), " Continue ");
    EXPECT_EQ(ScreenText(s, 16, 39, 6), " Halt ");
    EXPECT_EQ(ScreenText(s, 16, 48, 8), " System ");
    // The cursor starts on Continue, which is highlighted.
    EXPECT_TRUE(s.cursor_shown);
    EXPECT_EQ(s.cursor_row, 16);
    EXPECT_EQ(s.cursor_col, 26);
    EXPECT_NE(s.at(16, 26).attr, s.at(16, 39).attr);
    EXPECT_EQ(s.at(16, 39).attr, s.at(16, 48).attr);
}

TEST(HaltWindow, LongMessageWrapsAndScrolls) {
    Halt h;
    const std::string text = "one\ntwo\nthree\nfour\nfive\nsix";
    Screen scrolled;
    h.term.push(Event::ofKey(Key::Down));
    h.term.push(Event::ofKey(Key::Down));
    h.term.on_idle = [&](HeadlessTerminal& t) {
        scrolled = t.shown;
        t.on_idle = nullptr;
        t.push(Event::ofKey(Key::Enter));
    };
    ShowHaltWindow(h.window_stack, text);
    EXPECT_EQ(ScreenText(scrolled, 11, 19, 6), "three ");
    EXPECT_EQ(ScreenText(scrolled, 14, 19, 6), "six   ");
    // Beside the area, an arrow tells which way more lines lie.
    EXPECT_EQ(scrolled.at(11, 65).ch, 0x18);
    EXPECT_EQ(scrolled.at(14, 65).ch, ' ');

    Halt h2;  // PgDn goes no further than the last four lines; PgUp back to the top
    h2.term.push(Event::ofKey(Key::PageDown));
    h2.term.push(Event::ofKey(Key::PageDown));
    h2.term.push(Event::ofKey(Key::PageUp));
    h2.term.on_idle = [&](HeadlessTerminal& t) {
        scrolled = t.shown;
        t.on_idle = nullptr;
        t.push(Event::ofKey(Key::Enter));
    };
    ShowHaltWindow(h2.window_stack, text);
    EXPECT_EQ(ScreenText(scrolled, 11, 19, 4), "one ");
    EXPECT_EQ(scrolled.at(11, 65).ch, ' ');
    EXPECT_EQ(scrolled.at(14, 65).ch, 0x19);
}

TEST(HaltWindow, ContinueGivesTheScreenBackExactly) {
    Halt h;
    FillPattern(h.window_stack.screen());
    const Screen before = h.window_stack.screen();
    h.show("Message", {Event::ofKey(Key::Tab), Event::ofKey(Key::BackTab), Event::ofKey(Key::F1),
                       Event::ofKey(Key::Escape), Event::ofChar(' ')});
    EXPECT_EQ(h.term.beeps, 1);
    const Screen& after = h.window_stack.screen();
    for (int r = 1; r <= kScreenRows; ++r) {
        ASSERT_EQ(after.rowBytes(r), before.rowBytes(r)) << "row " << r;
        for (int c = 1; c <= kScreenCols; ++c) {
            ASSERT_EQ(after.at(r, c), before.at(r, c)) << r << "," << c;
        }
    }
    EXPECT_EQ(after.cursor_row, 5);
    EXPECT_EQ(after.cursor_col, 6);
    EXPECT_TRUE(after.cursor_shown);
    EXPECT_TRUE(h.window_stack.windows().empty());
    // And the terminal was shown the restored screen.
    EXPECT_EQ(h.term.shown.at(12, 30), before.at(12, 30));
}

TEST(HaltWindow, HaltThrowsProgramExitZeroFromEveryWayOfPressingIt) {
    const std::vector<std::vector<Event>> ways = {
        {Event::ofKey(Key::Tab), Event::ofKey(Key::Enter)},
        {Event::ofKey(Key::Right), Event::ofChar(' ')},
        {Event::ofKey(Key::Left), Event::ofKey(Key::Left), Event::ofKey(Key::Enter)},
        {Event::ofMouse(MouseAction::Click, 16, 41)},
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        Halt h;
        FillPattern(h.window_stack.screen());
        const Screen before = h.window_stack.screen();
        try {
            h.show("x", ways[i]);
            ADD_FAILURE() << "Halt returned";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_TRUE(h.window_stack.windows().empty());
        EXPECT_EQ(h.window_stack.screen().rowBytes(12), before.rowBytes(12));
    }
}

// Each key of the halt window, the cursor starting on " Continue ": whether
// the window stays (and where the cursor then stands: Continue at column
// 26, Halt at 39, System at 48), gives the screen back or ends the program.
TEST(HaltWindow, KeysAsTheHaltWindowBindsThem) {
    enum class After { Stays, Continues, Halts };
    struct KeyCase {
        const char* name;
        std::vector<Event> keys;
        After after;
        int cursor_col = 26;
        int beeps = 0;
    };
    const auto k = [](Key key) { return Event::ofKey(key); };
    const std::vector<KeyCase> cases = {
        {"Esc does nothing", {k(Key::Escape)}, After::Stays},
        {"Esc on Halt does nothing", {k(Key::Tab), k(Key::Escape)}, After::Stays, 39},
        {"Esc leaves the cursor where it was", {k(Key::Escape), k(Key::Enter)}, After::Continues},
        {"Esc, Tab, Enter", {k(Key::Escape), k(Key::Tab), k(Key::Enter)}, After::Halts},
        {"Enter presses Continue", {k(Key::Enter)}, After::Continues},
        {"Space presses Continue", {Event::ofChar(' ')}, After::Continues},
        {"F1 beeps", {k(Key::F1)}, After::Stays, 26, 1},
        {"a letter does nothing", {Event::ofChar('c')}, After::Stays},
        {"another key does nothing", {k(Key::Other)}, After::Stays},
        {"editing keys do nothing",
         {k(Key::Home), k(Key::End), k(Key::Backspace), k(Key::Delete), k(Key::Insert)},
         After::Stays},
        {"Up and Down scroll the text", {k(Key::Down), k(Key::Up)}, After::Stays},
        {"Tab to Halt", {k(Key::Tab)}, After::Stays, 39},
        {"Tab twice to System", {k(Key::Tab), k(Key::Tab)}, After::Stays, 48},
        {"Tab wraps", {k(Key::Tab), k(Key::Tab), k(Key::Tab)}, After::Stays, 26},
        {"Shift-Tab wraps to System", {k(Key::BackTab)}, After::Stays, 48},
        {"Right to Halt", {k(Key::Right)}, After::Stays, 39},
        {"Left wraps to System", {k(Key::Left)}, After::Stays, 48},
        {"Shift-Tab twice, Space: Halt",
         {k(Key::BackTab), k(Key::BackTab), Event::ofChar(' ')},
         After::Halts},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessTerminal term;
        WindowStack window_stack(term);
        for (const Event& e : c.keys)
            term.push(e);
        Screen waiting;  // the screen when the keys have all been read
        term.on_idle = [&](HeadlessTerminal& t) {
            waiting = t.shown;
            throw HeadlessInputExhausted();
        };
        After after = After::Continues;
        try {
            ShowHaltWindow(window_stack, "x");
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 0);
            after = After::Halts;
        } catch (const HeadlessInputExhausted&) {
            after = After::Stays;
        }
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(term.beeps, c.beeps);
        if (after == After::Stays) {
            EXPECT_EQ(ScreenText(waiting, 16, 26, 10), " Continue ");
            EXPECT_EQ(waiting.cursor_row, 16);
            EXPECT_EQ(waiting.cursor_col, c.cursor_col);
        }
    }
}

TEST(HaltWindow, SystemShowsStatusAndComesBack) {
    HeadlessTerminal term;
    WindowStack window_stack(term);
    Screen status, after_f1, back;
    int step = 0;
    term.push(Event::ofKey(Key::BackTab));  // Continue -> System (wraps)
    term.push(Event::ofKey(Key::Enter));
    term.on_idle = [&](HeadlessTerminal& t) {
        if (step == 0) {
            status = t.shown;
            t.push(Event::ofKey(Key::F1));  // beeps, and the status stays
        } else if (step == 1) {
            after_f1 = t.shown;
            t.push(Event::ofChar('q'));  // any other key goes back
        } else if (step == 2) {
            back = t.shown;
            t.push(Event::ofKey(Key::Tab));  // System -> Continue
            t.push(Event::ofKey(Key::Enter));
        }
        ++step;
    };
    ShowHaltWindow(window_stack, "stopped");
    std::string all;
    for (int r = 1; r <= kScreenRows; ++r) {
        all += std::string(status.rowBytes(r)) + "\n";
    }
    EXPECT_NE(all.find("Open files:"), std::string::npos) << all;
    EXPECT_NE(all.find("Memory:"), std::string::npos) << all;
#ifdef _WIN32
    EXPECT_NE(all.find("WorkingSet:"), std::string::npos) << all;
#else
    EXPECT_NE(all.find("VmRSS:"), std::string::npos) << all;
#endif
    EXPECT_NE(all.find("Open windows: 1"), std::string::npos) << all;
    EXPECT_NE(all.find("rows 8-18, columns 9-72"), std::string::npos) << all;
    EXPECT_EQ(term.beeps, 1);
    for (int r = 1; r <= kScreenRows; ++r) {
        EXPECT_EQ(after_f1.rowBytes(r), status.rowBytes(r)) << "row " << r;
    }
    // Back in the halt window, the message and the buttons are there again.
    EXPECT_EQ(ScreenText(back, 11, 19, 45).find("stopped"), 19u);
    EXPECT_EQ(ScreenText(back, 16, 48, 8), " System ");
    EXPECT_EQ(back.cursor_col, 48);
}

// The open files are the program's own: a file it holds is listed, the
// descriptor used to read the list is not.
TEST(StatusWindow, ListsTheFilesThatTheProgramHasOpen) {
    const int fd = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    HeadlessTerminal term;
    WindowStack window_stack(term);
    const std::vector<std::string> lines = StatusLines(window_stack);
    ::close(fd);
    const std::string held = "  " + std::to_string(fd) + "  /dev/null";
    EXPECT_NE(std::find(lines.begin(), lines.end(), held), lines.end());
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("/proc/"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace platform
