// SPDX-License-Identifier: MIT
// The demo program of the window service in a pseudo-terminal: what reaches
// the terminal (glyphs, colours, placement), how keys move through and
// complete its fields, resizing, and how the program gives the terminal back
// when it ends.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/core/cp437.hpp"
#include "tests/harness/terminal_session.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using harness::SessionOptions;
using harness::TerminalSession;
namespace keys = harness::keys;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDemo = XPK_WINDOW_DEMO;

// xterm palette indices.
constexpr int kBlue = 4, kCyan = 6, kLightGrey = 7, kDarkGrey = 8, kYellow = 11;

// Where the demo's screen stands in the terminal: rows and columns of the
// 80x25 screen are shifted by the offsets.
struct Place {
    int top = 0, left = 0;
    int r(int row) const { return row + top; }
    int c(int col) const { return col + left; }
};

bool WaitReady(TerminalSession& t, Place p = {}) {
    return t.waitForText(p.r(1), p.c(31), "Window service demo") &&
           t.waitForText(p.r(25), p.c(1), "ready ");
}

// The demo's status line, written after every completion; the trailing
// blank makes the match exact.
bool WaitStatus(TerminalSession& t, const std::string& status, Place p = {}) {
    return t.waitForText(p.r(25), p.c(1), status + " ");
}

std::string Glyph(std::uint8_t byte) {
    std::string out;
    platform::AppendUtf8(out, platform::Cp437ToUnicode(byte));
    return out;
}

// The code point of one UTF-8 character; 0 for anything else.
char32_t CodePoint(const std::string& utf8) {
    const auto bytes = platform::Utf8ToCp437(utf8);
    if (!bytes || bytes->size() != 1) {
        // Not a code page 437 glyph: decode by hand (3-byte forms only).
        if (utf8.size() != 3)
            return 0;
        return (char32_t(utf8[0] & 0x0F) << 12) | (char32_t(utf8[1] & 0x3F) << 6) |
               char32_t(utf8[2] & 0x3F);
    }
    const auto b = static_cast<std::uint8_t>((*bytes)[0]);
    return b < 0x80 ? b : platform::Cp437ToUnicode(b);
}

SessionOptions WithEnv(std::vector<std::string> env, std::vector<std::string> args = {}) {
    SessionOptions o;
    o.extra_env = std::move(env);
    o.args = std::move(args);
    return o;
}

using test_support::TempDir;

TEST(CursesTerminal, CellsReachTheTerminalAsTheirGlyphsAndColours) {
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();

    // The blue band with light grey text, the cyan backdrop.
    EXPECT_EQ(t.cell(1, 1).bg, kBlue);
    EXPECT_EQ(t.cell(2, 80).bg, kBlue);
    EXPECT_EQ(t.cell(1, 31).fg, kLightGrey);
    EXPECT_EQ(t.cell(12, 5).bg, kCyan);
    // A row of 0xDB, yellow (bright brown) on black: full blocks in a bright
    // palette colour.
    for (int col : {1, 40, 80}) {
        EXPECT_EQ(t.cell(3, col).text, "█") << "column " << col;
        EXPECT_EQ(t.cell(3, col).fg, kYellow) << "column " << col;
    }
    // The window's frame (full and lower half blocks, blue on light grey),
    // the ticked check box and the double rule in dark grey.
    EXPECT_EQ(t.cell(5, 11).text, "█");
    EXPECT_EQ(t.cell(5, 11).fg, kBlue);
    EXPECT_EQ(t.cell(22, 30).text, "▄");
    EXPECT_EQ(t.text(7, 13, 11), "[√] Tick me");
    EXPECT_EQ(t.cell(17, 20).text, "═");
    EXPECT_EQ(t.cell(17, 20).fg, kDarkGrey);
    EXPECT_EQ(t.cell(17, 20).bg, kLightGrey);
    // The cursor stands in the entry field.
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_EQ(t.cursorRow(), 6);
    EXPECT_EQ(t.cursorCol(), 20);

    // Every glyph, control bytes included, arrives as its picture and in its
    // own cell: a byte sent raw would move the cursor or start a sequence.
    int index = 0;
    auto expect_glyph = [&](std::uint8_t byte) {
        const int row = 23 + index / 80, col = 1 + index % 80;
        EXPECT_EQ(t.cell(row, col).text, Glyph(byte)) << "byte " << int(byte);
        ++index;
    };
    for (int b = 0x00; b < 0x20; ++b)
        expect_glyph(static_cast<std::uint8_t>(b));
    for (int b = 0x7F; b < 0xFF; ++b)
        expect_glyph(static_cast<std::uint8_t>(b));
    EXPECT_EQ(t.cell(23, 28).text, "←");  // 0x1B
    EXPECT_EQ(t.cell(24, 77).text, "√");  // 0xFB
}

TEST(CursesTerminal, EightColourTerminalShowsBrightForegroundsBold) {
    TerminalSession t(kDemo, WithEnv({"TERM=xterm"}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    const auto block = t.cell(3, 10);
    EXPECT_EQ(block.text, "█");
    EXPECT_EQ(block.fg, 3);  // yellow without its bright bit
    EXPECT_TRUE(block.bold);
    EXPECT_FALSE(t.cell(1, 31).bold);  // light grey is not bright
    EXPECT_EQ(t.cell(1, 1).bg, kBlue);
}

// A terminal without colours, or NO_COLOR set and not empty on one with
// them: backgrounds reversed, bright foregrounds bold, no colour anywhere.
struct Uncoloured {
    const char* name;
    const char* term;
    const char* no_color;  // nullptr: unset
};

void PrintTo(const Uncoloured& u, std::ostream* os) {
    *os << u.name;
}

class CursesTerminalWithoutColours : public testing::TestWithParam<Uncoloured> {};

TEST_P(CursesTerminalWithoutColours, ShowsBackgroundsReversed) {
    const Uncoloured& u = GetParam();
    std::vector<std::string> env = {std::string("TERM=") + u.term};
    if (u.no_color != nullptr)
        env.push_back(std::string("NO_COLOR=") + u.no_color);
    TerminalSession t(kDemo, WithEnv(env));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    EXPECT_TRUE(t.cell(1, 1).reverse);  // on blue
    EXPECT_TRUE(t.cell(3, 10).bold);    // yellow on black: bright, not reversed
    EXPECT_FALSE(t.cell(3, 10).reverse);
    EXPECT_EQ(t.cell(3, 10).text, "█");
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(t.cell(row, col).fg, -1) << row << "," << col;
            ASSERT_EQ(t.cell(row, col).bg, -1) << row << "," << col;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, CursesTerminalWithoutColours,
                         testing::Values(Uncoloured{"Vt100", "vt100", nullptr},
                                         Uncoloured{"NoColor", "xterm-256color", "1"},
                                         Uncoloured{"NoColorXterm", "xterm", "yes"}),
                         [](const testing::TestParamInfo<Uncoloured>& info) {
                             return std::string(info.param.name);
                         });

// NO_COLOR set but empty asks for nothing.
TEST(CursesTerminal, EmptyNoColorKeepsTheColours) {
    TerminalSession t(kDemo, WithEnv({"NO_COLOR="}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    EXPECT_EQ(t.cell(1, 1).bg, kBlue);
    EXPECT_EQ(t.cell(3, 10).fg, kYellow);
    EXPECT_FALSE(t.cell(1, 1).reverse);
}

TEST(CursesTerminal, WithoutUtf8LocaleLinesUseLineDrawingAndTheRestAscii) {
    TerminalSession t(kDemo, WithEnv({"LANG=C", "LC_ALL=C"}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    EXPECT_EQ(t.cell(17, 20).text, "─");  // 0xCD through the line-drawing set
    EXPECT_EQ(t.text(7, 13, 4), "[x] ");
    EXPECT_EQ(t.cell(23, 1).text, " ");   // 0x00
    EXPECT_EQ(t.cell(23, 28).text, "<");  // 0x1B, an arrow
    // Nothing else but ASCII and the line-drawing set's glyphs anywhere.
    for (int row = 1; row <= 25; ++row) {
        for (int col = 1; col <= 80; ++col) {
            const std::string text = t.cell(row, col).text;
            ASSERT_FALSE(text.empty());
            const char32_t ch = CodePoint(text);
            const bool ascii = ch >= 0x20 && ch < 0x7F;
            // DEC special graphics: lines, blocks, arrows and ◆ ° ± · ≤ ≥ π ≠ £.
            const bool drawing = (ch >= 0x2190 && ch <= 0x25FF) || ch == U'⩽' || ch == U'⩾' ||
                                 ch == U'°' || ch == U'±' || ch == U'·' || ch == U'£' || ch == U'π';
            EXPECT_TRUE(ascii || drawing) << "row " << row << " col " << col << ": " << text;
        }
    }
}

// Without a UTF-8 locale, a byte that the locale cannot read as a character
// is one key of no meaning: the keys that come with it in the same read are
// not lost to it.
TEST(CursesTerminal, WithoutUtf8LocaleAForeignByteDoesNotSwallowTheKeysAfterIt) {
    TerminalSession t(kDemo, WithEnv({"LANG=C", "LC_ALL=C"}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    t.send("n\xc3\xa9.qrn");
    EXPECT_TRUE(t.waitForText(6, 20, "n.qrn ")) << t.screenDump();
    // Function keys are still keys.
    t.send(keys::kHome);
    t.send("X");
    EXPECT_TRUE(t.waitForText(6, 20, "Xn.qrn ")) << t.screenDump();
}

TEST(CursesTerminal, KeysMoveAndCompleteFields) {
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();

    // Entry field: typing, then Enter leaves it for the check box.
    t.send("ab");
    t.send(keys::kEnter);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 2 check 1 entry [ab] list 0")) << t.screenDump();
    // Space toggles the check box; the cursor stays.
    t.send(keys::kSpace);
    ASSERT_TRUE(WaitStatus(t, "completed 2 current 2 check 0 entry [ab] list 0")) << t.screenDump();
    EXPECT_EQ(t.text(7, 13, 4), "[ ] ");
    // Up goes back to the entry field without a completion; Shift-Tab there
    // leaves it and wraps to the last field.
    t.send(keys::kUp);
    ASSERT_TRUE(t.waitFor([](const TerminalSession& s) { return s.cursorRow() == 6; }))
        << t.screenDump();
    t.send(keys::kBackTab);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 5 check 0 entry [ab] list 0")) << t.screenDump();
    // Tab on the last button wraps to the entry field, Tab leaves it, Tab
    // passes the check box; in the list Down twice and Up move the highlight
    // and Enter accepts it with the cursor staying.
    t.send(keys::kTab);
    t.send(keys::kTab);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 2 check 0 entry [ab] list 0")) << t.screenDump();
    t.send(keys::kTab);
    t.send(keys::kDown);
    t.send(keys::kDown);
    t.send(keys::kUp);
    t.send(keys::kEnter);
    ASSERT_TRUE(WaitStatus(t, "completed 3 current 3 check 0 entry [ab] list 1")) << t.screenDump();
    EXPECT_EQ(t.cell(11, 13).bg, kBlue);  // "Record 2" highlighted
    EXPECT_EQ(t.text(11, 13, 8), "Record 2");
    // Tab leaves the list for the first button.
    t.send(keys::kTab);
    ASSERT_TRUE(WaitStatus(t, "completed 3 current 4 check 0 entry [ab] list 1")) << t.screenDump();
    // Down on a button only moves; Space presses " Quit ", which ends the
    // demo (" Halt Window " would open the halt window instead).
    t.send(keys::kDown);
    t.send(keys::kSpace);
    EXPECT_EQ(t.waitExit(), 0) << t.screenDump();
}

TEST(CursesTerminal, F1BeepsAndEscapeDoesNothing) {
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    t.resetByteCount();
    t.send(keys::kF1);
    ASSERT_TRUE(t.waitFor([](const TerminalSession& s) { return s.bytesReceived() > 0; }))
        << "F1 sent nothing";
    t.send("\x1b");
    t.send("z");
    t.send(keys::kTab);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 2 check 1 entry [z] list 0")) << t.screenDump();
}

TEST(CursesTerminal, MouseClicksActOnTheFieldsOfACentredScreen) {
    SessionOptions o;
    o.rows = 30;
    o.cols = 100;
    TerminalSession t(kDemo, o);
    const Place p{2, 10};
    ASSERT_TRUE(WaitReady(t, p)) << t.screenDump();
    // The screen stands centred: its corners are at (3, 11) and (27, 90),
    // with the terminal's own blank border around them.
    EXPECT_EQ(t.cell(p.r(1), p.c(1)).bg, kBlue);
    EXPECT_EQ(t.cell(p.r(25), p.c(80)).bg, kBlue);
    EXPECT_EQ(t.cell(p.r(3), p.c(1)).text, "█");
    EXPECT_EQ(t.cell(p.r(3), p.c(80)).text, "█");
    for (const auto& [row, col] : {std::pair{2, 11}, {3, 10}, {27, 91}, {28, 90}, {1, 1}}) {
        EXPECT_EQ(t.cell(row, col).text, " ") << row << "," << col;
        EXPECT_NE(t.cell(row, col).bg, kBlue) << row << "," << col;
    }
    EXPECT_EQ(t.cursorRow(), p.r(6));
    EXPECT_EQ(t.cursorCol(), p.c(20));

    // A click on the check box toggles it; on a list entry highlights it;
    // a click outside the screen does nothing.
    t.send(keys::kTab);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 2 check 1 entry [] list 0", p))
        << t.screenDump();
    t.click(p.r(7), p.c(14));
    ASSERT_TRUE(WaitStatus(t, "completed 2 current 2 check 0 entry [] list 0", p))
        << t.screenDump();
    t.click(1, 1);
    t.click(p.r(7), p.c(14));
    ASSERT_TRUE(WaitStatus(t, "completed 2 current 2 check 1 entry [] list 0", p))
        << t.screenDump();
    t.click(p.r(12), p.c(20));  // the third record
    t.send(keys::kEnter);
    ASSERT_TRUE(WaitStatus(t, "completed 3 current 3 check 1 entry [] list 2", p))
        << t.screenDump();
    // A double click accepts the entry; the wheel moves through the list.
    t.click(p.r(13), p.c(20));
    t.click(p.r(13), p.c(20));
    ASSERT_TRUE(WaitStatus(t, "completed 3 current 3 check 1 entry [] list 3", p))
        << t.screenDump();
    const std::string wheel_down =
        "\x1b[<65;" + std::to_string(p.c(20)) + ";" + std::to_string(p.r(13)) + "M";
    t.send(wheel_down);
    ASSERT_TRUE(t.waitFor([&](const TerminalSession& s) {
        return s.cell(p.r(14), p.c(13)).bg == kBlue && s.cell(p.r(13), p.c(13)).bg != kBlue;
    })) << t.screenDump();      // the highlight moved on to "Record 5"
    t.click(p.r(19), p.c(47));  // " Quit "
    EXPECT_EQ(t.waitExit(), 0);
}

// LINES and COLUMNS left in the environment (exported by a shell, say) do
// not stand for the terminal's real size: a terminal that is too small still
// shows the request, and one large enough still shows the screen.
TEST(CursesTerminal, TheRealSizeCountsWhateverLinesAndColumnsSay) {
    {
        TerminalSession t(kDemo, WithEnv({"LINES=25", "COLUMNS=80"}));
        ASSERT_TRUE(WaitReady(t)) << t.screenDump();
        t.resize(18, 80);
        EXPECT_TRUE(t.waitForAnywhere("Please enlarge the terminal to 80x24 (now 80x18)"))
            << t.screenDump();
    }
    {
        TerminalSession t(kDemo, WithEnv({"LINES=20", "COLUMNS=70"}));
        EXPECT_TRUE(WaitReady(t)) << t.screenDump();
        EXPECT_FALSE(t.waitForAnywhere("Please enlarge", 0ms));
    }
}

TEST(CursesTerminal, SmallTerminalShowsTheRequestUntilEnlarged) {
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    t.send("kept");
    // Typed in full before the terminal shrinks: keys that come while it is
    // too small are dropped.
    ASSERT_TRUE(t.waitForText(6, 20, "kept ")) << t.screenDump();

    t.resize(20, 70);
    ASSERT_TRUE(t.waitForAnywhere("Please enlarge the terminal to 80x24 (now 70x20)"))
        << t.screenDump();
    EXPECT_EQ(t.text(1, 1, 19).find("Window"), std::string::npos);
    // A resize that comes together with a key, while the program has
    // nothing to draw, is still seen at once (not only when the next key
    // comes); repeated, since the two have to meet.
    for (int k = 0; k < 40; ++k) {
        const int cols = 71 - k % 2;
        t.send(k == 0 ? "x" : "");
        t.send(k == 0 ? keys::kTab : "");
        t.send(k == 0 ? "" : " ");
        t.resize(20, cols);
        ASSERT_TRUE(t.waitForAnywhere("Please enlarge the terminal to 80x24 (now " +
                                      std::to_string(cols) + "x20)"))
            << "round " << k << "\n"
            << t.screenDump();
    }
    t.resize(23, 80);
    ASSERT_TRUE(t.waitForAnywhere("Please enlarge the terminal to 80x24 (now 80x23)"))
        << t.screenDump();

    // Enlarged beyond 80x25: the screen comes back, centred, as it was
    // before it got too small. The keys typed meanwhile (x, Tab and 39
    // blanks) were dropped, since they would have acted on fields the user
    // could not see.
    t.resize(27, 84);
    const Place p{1, 2};
    ASSERT_TRUE(t.waitForText(p.r(1), p.c(31), "Window service demo")) << t.screenDump();
    ASSERT_TRUE(WaitStatus(t, "ready", p)) << t.screenDump();
    EXPECT_FALSE(t.waitForAnywhere("Please enlarge", 0ms));
    EXPECT_EQ(t.text(p.r(6), p.c(20), 5), "kept ");
    EXPECT_EQ(t.text(p.r(7), p.c(13), 2), "[" + Glyph(0xFB));
    EXPECT_EQ(t.cell(p.r(3), p.c(1)).text, "█");
    // Keys work again, and the cursor stands where they put it.
    t.send(keys::kTab);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 2 check 1 entry [kept] list 0", p))
        << t.screenDump();
    t.send(keys::kSpace);
    ASSERT_TRUE(WaitStatus(t, "completed 2 current 2 check 0 entry [kept] list 0", p))
        << t.screenDump();
    EXPECT_EQ(t.cursorRow(), p.r(7));
}

TEST(CursesTerminal, HaltWindowContinueReturnsAndHaltEndsWithCodeZero) {
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    const std::string before = t.rowText(12);
    for (int k = 0; k < 3; ++k)
        t.send(keys::kTab);  // entry, check box, list
    ASSERT_TRUE(WaitStatus(t, "completed 3 current 4 check 1 entry [] list 0")) << t.screenDump();
    t.send(keys::kEnter);
    ASSERT_TRUE(t.waitForAnywhere("System Status Window")) << t.screenDump();
    ASSERT_TRUE(t.waitForAnywhere("Application Halted By STOP Command")) << t.screenDump();
    // Continue (where the cursor starts) gives the screen back.
    t.send(keys::kEnter);
    ASSERT_TRUE(t.waitFor([&](const TerminalSession& s) { return s.rowText(12) == before; }))
        << t.screenDump();
    EXPECT_TRUE(t.running());

    // Again, and this time Halt.
    t.send(keys::kSpace);
    ASSERT_TRUE(t.waitForAnywhere("System Status Window")) << t.screenDump();
    t.send(keys::kTab);
    t.send(keys::kEnter);
    EXPECT_EQ(t.waitExit(), 0) << t.screenDump();
    EXPECT_FALSE(t.altScreen());
}

// Ways the program is ended from outside or dies, each with the exit status
// the parent must see.
struct Ending {
    const char* name;
    int signal;       // sent to the program, or 0 for Ctrl-C typed
    int exit_status;  // 128 + the signal that ended it
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << e.name;
}

class CursesTerminalEnding : public testing::TestWithParam<Ending> {};

TEST_P(CursesTerminalEnding, GivesTheTerminalBackAndRemovesRegisteredFiles) {
    const Ending& e = GetParam();
    const TempDir dir;
    const fs::path temp = dir.path() / "half-written.tmp";
    TerminalSession t(kDemo, WithEnv({}, {"--temp-file", temp.string()}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    ASSERT_TRUE(t.altScreen());
    ASSERT_TRUE(t.mouseTracking());
    ASSERT_FALSE(t.lineMode());
    ASSERT_FALSE(t.cursorVisible() && t.cursorRow() == 1 && t.cursorCol() == 1);
    ASSERT_TRUE(fs::exists(temp));

    if (e.signal == 0) {
        t.send(keys::kCtrlC);
    } else {
        ASSERT_EQ(::kill(t.pid(), e.signal), 0);
    }
    EXPECT_EQ(t.waitExit(), e.exit_status);
    t.pump();
    EXPECT_FALSE(t.altScreen()) << "still on the alternate screen";
    EXPECT_TRUE(t.cursorVisible()) << "cursor left hidden";
    EXPECT_FALSE(t.mouseTracking()) << "mouse tracking left on";
    EXPECT_TRUE(t.lineMode()) << "terminal left raw";
    EXPECT_FALSE(fs::exists(temp)) << "registered file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, CursesTerminalEnding,
    testing::Values(
        Ending{"CtrlC", 0, 128 + SIGINT}, Ending{"Sigint", SIGINT, 128 + SIGINT},
        Ending{"Sigterm", SIGTERM, 128 + SIGTERM}, Ending{"Sighup", SIGHUP, 128 + SIGHUP},
        Ending{"Sigquit", SIGQUIT, 128 + SIGQUIT}, Ending{"Sigalrm", SIGALRM, 128 + SIGALRM},
        Ending{"Sigusr1", SIGUSR1, 128 + SIGUSR1}, Ending{"Sigusr2", SIGUSR2, 128 + SIGUSR2},
        Ending{"Sigvtalrm", SIGVTALRM, 128 + SIGVTALRM}, Ending{"Sigprof", SIGPROF, 128 + SIGPROF},
        Ending{"Sigxcpu", SIGXCPU, 128 + SIGXCPU}, Ending{"Sigio", SIGIO, 128 + SIGIO},
        Ending{"Sigpwr", SIGPWR, 128 + SIGPWR}, Ending{"Sigstkflt", SIGSTKFLT, 128 + SIGSTKFLT},
        Ending{"Sigrtmin", SIGRTMIN, 128 + SIGRTMIN}, Ending{"Sigrtmax", SIGRTMAX, 128 + SIGRTMAX},
        // Fatal errors give it back as well.
        Ending{"Sigsegv", SIGSEGV, 128 + SIGSEGV}, Ending{"Sigabrt", SIGABRT, 128 + SIGABRT},
        Ending{"Sigbus", SIGBUS, 128 + SIGBUS}, Ending{"Sigfpe", SIGFPE, 128 + SIGFPE},
        Ending{"Sigill", SIGILL, 128 + SIGILL}, Ending{"Sigtrap", SIGTRAP, 128 + SIGTRAP},
        Ending{"Sigsys", SIGSYS, 128 + SIGSYS}),
    [](const testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

class CursesTerminalUnreadEnding : public testing::TestWithParam<Ending> {};

// A terminal that has stopped reading (a frozen emulator, a stalled
// connection) does not hold the program up when a signal ends it: the file
// goes, the modes come back, and the signal's status is seen at once.
TEST_P(CursesTerminalUnreadEnding, EndsAtOnceWhileTheTerminalReadsNothing) {
    const Ending& e = GetParam();
    const TempDir dir;
    const fs::path temp = dir.path() / "half-written.tmp";
    TerminalSession t(kDemo, WithEnv({}, {"--temp-file", temp.string()}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    ASSERT_FALSE(t.lineMode());
    t.stopReading();
    const std::optional<bool> blocked = t.resizeUntilBlocked();
    if (!blocked)
        GTEST_SKIP() << "the system does not show where a process sleeps";
    ASSERT_TRUE(*blocked) << "the program never blocked writing";

    ASSERT_EQ(::kill(t.pid(), e.signal), 0);
    // Far beyond the second it may take: a program blocked on the terminal
    // never ends at all.
    EXPECT_EQ(t.waitExit(), e.exit_status) << "still running";
    EXPECT_FALSE(fs::exists(temp)) << "registered file left behind";
    EXPECT_TRUE(t.lineMode()) << "terminal left raw";
}

INSTANTIATE_TEST_SUITE_P(Endings, CursesTerminalUnreadEnding,
                         testing::Values(Ending{"Sigterm", SIGTERM, 128 + SIGTERM},
                                         Ending{"Sighup", SIGHUP, 128 + SIGHUP},
                                         Ending{"Sigint", SIGINT, 128 + SIGINT},
                                         Ending{"Sigquit", SIGQUIT, 128 + SIGQUIT},
                                         Ending{"Sigusr1", SIGUSR1, 128 + SIGUSR1},
                                         Ending{"Sigalrm", SIGALRM, 128 + SIGALRM}),
                         [](const testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

// A signal ignored when the program starts (nohup) stays ignored: the
// program goes on as the user asked it to.
TEST(CursesTerminal, SignalIgnoredAtStartStaysIgnored) {
    TerminalSession t("/bin/sh", WithEnv({}, {"-c", "trap '' HUP USR1; exec \"$0\"", kDemo}));
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    ASSERT_EQ(::kill(t.pid(), SIGHUP), 0);
    ASSERT_EQ(::kill(t.pid(), SIGUSR1), 0);
    t.send(keys::kTab);
    ASSERT_TRUE(WaitStatus(t, "completed 1 current 2 check 1 entry [] list 0")) << t.screenDump();
    EXPECT_TRUE(t.running());
    ASSERT_EQ(::kill(t.pid(), SIGUSR2), 0);  // not ignored: ends it
    EXPECT_EQ(t.waitExit(), 128 + SIGUSR2);
    t.pump();
    EXPECT_FALSE(t.altScreen());
}

TEST(CursesTerminal, NormalEndLeavesTheTerminalAsItWas) {
    TerminalSession t(kDemo);
    ASSERT_TRUE(WaitReady(t)) << t.screenDump();
    ASSERT_TRUE(t.mouseTracking());
    t.send(keys::kBackTab);  // leave the entry field for " Quit "
    t.send(keys::kEnter);
    EXPECT_EQ(t.waitExit(), 0);
    t.pump();
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_FALSE(t.mouseTracking());
    EXPECT_TRUE(t.lineMode());
}

// Runs the demo with stdin from /dev/null and stdout and stderr to pipes.
struct Captured {
    int status = -1;
    std::string out, err;
};

Captured RunWithoutTerminal() {
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)
        throw std::runtime_error("pipe failed");
    test_support::ChildProcess child([&] {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        for (int fd : {devnull, out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]})
            close(fd);
        setsid();  // no controlling terminal either
        execl(kDemo, kDemo, static_cast<char*>(nullptr));
        return 127;
    });
    close(out_pipe[1]);
    close(err_pipe[1]);
    Captured c;
    auto drain = [](int fd, std::string& into) {
        char buf[4096];
        ssize_t n;
        while ((n = read(fd, buf, sizeof buf)) > 0)
            into.append(buf, static_cast<std::size_t>(n));
        close(fd);
    };
    drain(out_pipe[0], c.out);
    drain(err_pipe[0], c.err);
    c.status = child.wait().status();
    return c;
}

TEST(CursesTerminal, WithoutATerminalSaysSoInOneLineAndExitsOne) {
    const Captured c = RunWithoutTerminal();
    EXPECT_EQ(c.status, 1);
    EXPECT_EQ(c.out, "");
    ASSERT_FALSE(c.err.empty());
    EXPECT_EQ(c.err.back(), '\n');
    EXPECT_EQ(c.err.find('\n'), c.err.size() - 1) << c.err;
    EXPECT_EQ(c.err.find('\x1b'), std::string::npos) << c.err;
    EXPECT_NE(c.err.find("terminal"), std::string::npos) << c.err;
}

// Terminal types the program cannot draw on: it says so in one line, with
// why and what to do, and ends with 1 before it writes anything else, so the
// terminal stays as it was (main screen, cursor shown, right below the
// message).
struct UnusableType {
    const char* name;
    const char* term;
    std::vector<std::string> says;  // each somewhere in the message
};

void PrintTo(const UnusableType& u, std::ostream* os) {
    *os << u.name;
}

class CursesTerminalUnusableType : public testing::TestWithParam<UnusableType> {};

TEST_P(CursesTerminalUnusableType, SaysWhyAndWhatToDoAndLeavesTheTerminalUntouched) {
    const UnusableType& u = GetParam();
    TerminalSession t(kDemo, WithEnv({std::string("TERM=") + u.term}));
    EXPECT_EQ(t.waitExit(), 1) << t.screenDump();
    t.pump();
    EXPECT_FALSE(t.altScreen());
    EXPECT_TRUE(t.cursorVisible());
    // The message may wrap at the terminal's edge; the line feed after it
    // leaves the cursor at the start of the next row.
    ASSERT_EQ(t.cursorCol(), 1) << t.screenDump();
    ASSERT_TRUE(t.cursorRow() >= 2 && t.cursorRow() <= 4) << t.screenDump();
    std::string message;
    for (int row = 1; row < t.cursorRow(); ++row)
        message += t.rowText(row);
    EXPECT_EQ(message.rfind("xpk_window_demo: ", 0), 0u) << t.screenDump();
    for (const std::string& words : u.says)
        EXPECT_NE(message.find(words), std::string::npos) << words << "\n" << t.screenDump();
    for (int row = t.cursorRow(); row <= t.rows(); ++row)
        EXPECT_EQ(t.rowText(row), std::string(80, ' ')) << t.screenDump();
}

INSTANTIATE_TEST_SUITE_P(
    Types, CursesTerminalUnusableType,
    testing::Values(UnusableType{"Dumb", "dumb", {"'dumb'", "cannot place the cursor"}},
                    UnusableType{"Unknown",
                                 "no-such-terminal",
                                 {"'no-such-terminal'", "no description", "is installed",
                                  "TERM=xterm-256color", "ncurses-term"}},
                    UnusableType{"Empty", "", {"set TERM", "TERM=xterm-256color"}},
                    // A type holding a control sequence is shown escaped:
                    // the sequence would otherwise retitle or clear the
                    // terminal that the message is for.
                    UnusableType{"HoldingAnEscape",
                                 "x\x1b[2J\x1b]0;t\x07",
                                 {"'x\\x1b[2J\\x1b]0;t\\x07'", "no description"}}),
    [](const testing::TestParamInfo<UnusableType>& info) { return std::string(info.param.name); });

// Enter accepts the list's entry; the status line reports it, and the
// cursor goes back to the list last: once both stand, the program has
// written the whole redraw and waits for the next key.
bool AcceptAndWait(TerminalSession& t, int entry) {
    t.send(keys::kEnter);
    const std::string status =
        "completed 3 current 3 check 1 entry [] list " + std::to_string(entry) + " ";
    return t.waitFor([&](const TerminalSession& s) {
        return s.text(25, 1, static_cast<int>(status.size())) == status && s.cursorRow() == 15;
    });
}

// The list's six rows (10 to 15, columns 13 to 52) show records first..first+5,
// the last of them highlighted across the whole row, the cursor on it.
bool ListShows(const TerminalSession& s, int first) {
    for (int k = 0; k < 6; ++k) {
        const std::string record = "Record " + std::to_string(first + k);
        if (s.text(10 + k, 13, 40) != record + std::string(40 - record.size(), ' '))
            return false;
        const bool lit = k == 5;
        if ((s.cell(10 + k, 13).bg == kBlue) != lit || (s.cell(10 + k, 52).bg == kBlue) != lit) {
            return false;
        }
    }
    return s.cursorRow() == 15;
}

// Bytes the terminal receives when the highlight steps past the list's last
// visible row and the list scrolls by one line, and the status line then
// reports the accepted entry (the same for any length).
std::uint64_t BytesForOneLineScroll(std::size_t records) {
    TerminalSession t(kDemo, WithEnv({}, {std::to_string(records)}));
    EXPECT_TRUE(WaitReady(t)) << t.screenDump();
    t.send(keys::kTab);  // entry field
    EXPECT_TRUE(WaitStatus(t, "completed 1 current 2 check 1 entry [] list 0")) << t.screenDump();
    t.send(keys::kTab);  // check box, to the list
    for (int k = 0; k < 5; ++k)
        t.send(keys::kDown);
    EXPECT_TRUE(t.waitFor([](const TerminalSession& s) { return ListShows(s, 1); }))
        << t.screenDump();
    EXPECT_TRUE(AcceptAndWait(t, 5)) << t.screenDump();
    t.resetByteCount();
    t.send(keys::kDown);
    EXPECT_TRUE(t.waitFor([](const TerminalSession& s) { return ListShows(s, 2); }))
        << t.screenDump();
    EXPECT_TRUE(AcceptAndWait(t, 6)) << t.screenDump();
    const std::uint64_t bytes = t.bytesReceived();
    t.send(keys::kCtrlC);
    t.waitExit();
    return bytes;
}

TEST(CursesTerminal, OneLineScrollSendsFewBytesWhateverTheListLength) {
    const std::uint64_t small = BytesForOneLineScroll(10);
    const std::uint64_t large = BytesForOneLineScroll(100'000);
    std::printf("one-line scroll: %llu bytes with 10 records, %llu with 100000\n",
                static_cast<unsigned long long>(small), static_cast<unsigned long long>(large));
    RecordProperty("bytes_10", static_cast<int>(small));
    RecordProperty("bytes_100000", static_cast<int>(large));
    // Six rows of 40 columns change, and the status line; a full redraw of
    // the screen would be several thousand bytes. How curses words the
    // update is its own affair (a scroll, or the rows written again), but a
    // list ten thousand times as long costs no more.
    EXPECT_GT(small, 0u);
    EXPECT_LT(small, 800u);
    EXPECT_LT(large, 800u);
    EXPECT_LE(large, small + small / 4);
}

}  // namespace
