// SPDX-License-Identifier: MIT
// The harness run against small shell programs: what they draw must read back
// cell by cell, the terminal's answers must reach them, and no amount of
// output or input may leave either side blocked.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "tests/support/temp_dir.hpp"

namespace harness {
namespace {

using Clock = std::chrono::steady_clock;

// Gives the argument list for a session whose program is "/bin/sh": the script travels as a single
// argument after -c, so the shell parses it whole. The returned options can still be changed
// before the session starts, as the tests for the environment and for job control do.
SessionOptions Shell(std::string script) {
    SessionOptions o;
    o.args = {"-c", std::move(script)};
    return o;
}

TEST(TerminalSession, TextStandsWhereTheProgramPutsItAndTheCursorFollows) {
    // The doubled backslashes leave the octal escapes for the shell's printf to decode:
    // \342\226\210, for example, is the UTF-8 of "█". The closing read keeps the program alive
    // while its screen is examined.
    TerminalSession t("/bin/sh",
                      Shell("printf '\\033[5;10Hhello\\033[2;1H\\342\\226\\210\\342\\226"
                            "\\204\\342\\225\\220\\342\\210\\232\\342\\206\\220'; read x"));
    ASSERT_TRUE(t.waitForText(5, 10, "hello")) << t.screenDump();
    ASSERT_TRUE(t.waitForText(2, 1, "█▄═√←")) << t.screenDump();
    EXPECT_EQ(t.cell(2, 1).text, "█");
    EXPECT_EQ(t.cell(2, 5).text, "←");
    EXPECT_EQ(t.cell(5, 9).text, " ");  // an empty cell reads as a blank
    // Columns 8 to 15: two blanks, the word in 10 to 14, then one blank.
    EXPECT_EQ(t.text(5, 8, 8), "  hello ");
    // 9 + 5 + 66 is the full 80 columns, so trailing blanks count too.
    EXPECT_EQ(t.rowText(5), std::string(9, ' ') + "hello" + std::string(66, ' '));
    // Five glyphs, each one column wide, were written from column 1 of row 2, which leaves the
    // cursor in column 6.
    EXPECT_EQ(t.cursorRow(), 2);
    EXPECT_EQ(t.cursorCol(), 6);
    EXPECT_TRUE(t.cursorVisible());
    EXPECT_FALSE(t.altScreen());
    EXPECT_EQ(t.rows(), 25);
    EXPECT_EQ(t.cols(), 80);
    EXPECT_THROW(t.cell(26, 1), std::out_of_range);
    EXPECT_THROW(t.cell(1, 81), std::out_of_range);
    std::string dump = t.screenDump();
    EXPECT_NE(dump.find(" 5|         hello"), std::string::npos) << dump;
    EXPECT_NE(dump.find("cursor at row 2 column 6"), std::string::npos) << dump;
}

TEST(TerminalSession, ColoursReadBackAsPaletteIndices) {
    struct Case {
        const char* sgr;
        int fg, bg;
        bool bold, reverse;
    };
    // Bold and reverse are reported apart from the colours: "1;33" stays index 3 instead of
    // turning into bright 11, and "7;34" keeps 4 as its foreground with no swap. The bright codes
    // count from 8, so 91 gives 9 and 102 gives 10.
    const Case cases[] = {
        {"", -1, -1, false, false},
        {"\\033[44m", -1, 4, false, false},
        {"\\033[1;33m", 3, -1, true, false},
        {"\\033[38;5;12m", 12, -1, false, false},
        {"\\033[91;102m", 9, 10, false, false},
        {"\\033[30;47m", 0, 7, false, false},
        {"\\033[48;5;200m", -1, 200, false, false},
        {"\\033[7;34m", 4, -1, false, true},
        {"\\033[31;49m", 1, -1, false, false},
        // Direct colours come back as the nearest of the 16 basic colours.
        {"\\033[38;2;0;0;230m", 4, -1, false, false},
        {"\\033[48;2;250;250;250m", -1, 15, false, false},
    };
    std::string format;
    int row = 1;
    for (const Case& c : cases) {
        // Each case has a row of its own, with "X" in column 3 under the attributes and "o" in
        // column 4 after the reset. The second case becomes "\033[2;3H\033[44mX\033[0mo". The
        // string is itself printf's format, so a case must not contain a bare percent sign.
        format += "\\033[" + std::to_string(row++) + ";3H" + c.sgr + "X\\033[0mo";
    }
    SessionOptions o;
    o.args = {format};
    TerminalSession t("/usr/bin/printf", o);
    // The cells are read below without another wait, so the test relies on the whole output being
    // on the screen once waitExit returns, and on the screen outliving the program.
    ASSERT_EQ(t.waitExit(), 0) << t.screenDump();
    row = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SGR ") + c.sgr);
        CellView v = t.cell(row, 3);
        EXPECT_EQ(v.text, "X");
        EXPECT_EQ(v.fg, c.fg);
        EXPECT_EQ(v.bg, c.bg);
        EXPECT_EQ(v.bold, c.bold);
        EXPECT_EQ(v.reverse, c.reverse);
        CellView after = t.cell(row, 4);  // written after the reset
        EXPECT_EQ(after.text, "o");
        EXPECT_EQ(after.fg, -1);
        EXPECT_EQ(after.bg, -1);
        EXPECT_FALSE(after.bold || after.reverse);
        ++row;
    }
}

TEST(TerminalSession, AlternateScreenAndCursorVisibilityAreTracked) {
    // "\033[Halt" is the cursor-home sequence "\033[H" followed by the text "alt". The first read
    // holds the alternate screen until Enter is sent, the second holds the restored primary one.
    TerminalSession t("/bin/sh",
                      Shell("printf primary; tput smcup; tput civis; printf '\\033[Halt'; "
                            "read x; tput cnorm; tput rmcup; read y"));
    // The three conditions are polled together because the output can arrive in pieces: the switch
    // of screens may be seen before the text is.
    ASSERT_TRUE(t.waitFor([](const TerminalSession& s) {
        return s.altScreen() && !s.cursorVisible() && s.text(1, 1, 3) == "alt";
    })) << t.screenDump();
    // The blanks after "alt" show that nothing of the longer "primary" shines through.
    EXPECT_EQ(t.text(1, 1, 7), "alt    ");
    t.send(keys::kEnter);
    // Leaving the alternate screen gives the primary one back as it was.
    ASSERT_TRUE(t.waitFor([](const TerminalSession& s) {
        return !s.altScreen() && s.cursorVisible() && s.text(1, 1, 7) == "primary";
    })) << t.screenDump();
    t.send(keys::kEnter);
    EXPECT_EQ(t.waitExit(), 0) << t.screenDump();
}

TEST(TerminalSession, ResizeReachesTheProgramAndTheScreen) {
    // A shell runs a trap only after its foreground command ends, but a trapped signal interrupts
    // the wait builtin. Sleeping in the background and waiting for it therefore lets the WINCH
    // trap answer promptly.
    TerminalSession t("/bin/sh", Shell("trap 'echo winch $(stty size)' WINCH; echo ready; "
                                       "while :; do sleep 1 & wait $!; done"));
    ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
    t.resize(20, 60);
    EXPECT_EQ(t.rows(), 20);
    EXPECT_EQ(t.cols(), 60);
    ASSERT_TRUE(t.waitForAnywhere("winch 20 60")) << t.screenDump();
    EXPECT_THROW(t.cell(21, 1), std::out_of_range);
    t.resize(30, 100);
    ASSERT_TRUE(t.waitForAnywhere("winch 30 100")) << t.screenDump();
    // size() counts bytes of UTF-8, which equals the number of columns here only because the row
    // is plain ASCII.
    EXPECT_EQ(t.rowText(30).size(), 100u);
}

TEST(TerminalSession, ExitCodesAndSignals) {
    struct Case {
        const char* script;
        int code;
    };
    // $$ is the script's own shell, so the last two cases end by a signal and not by an exit code:
    // 143 for TERM and 137 for KILL.
    for (const Case& c : {Case{"exit 0", 0}, Case{"exit 7", 7}, Case{"kill -TERM $$", 128 + 15},
                          Case{"kill -KILL $$", 128 + 9}}) {
        SCOPED_TRACE(c.script);
        TerminalSession t("/bin/sh", Shell(c.script));
        EXPECT_EQ(t.waitExit(), c.code) << t.screenDump();
        EXPECT_FALSE(t.running());
    }
}

TEST(TerminalSession, ProgramThatCannotStartEndsWith127) {
    // A program that cannot be executed does not make the constructor throw. It shows as exit code
    // 127, as in a shell, with the message on the terminal.
    TerminalSession t("/nonexistent/program");
    EXPECT_EQ(t.waitExit(), 127);
    EXPECT_TRUE(t.waitForAnywhere("cannot execute")) << t.screenDump();
}

TEST(TerminalSession, RunningUntilInputLetsTheProgramEnd) {
    TerminalSession t("/bin/sh", Shell("printf ready; read x; exit 3"));
    ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
    EXPECT_TRUE(t.running());
    // A wait that times out leaves the session usable: the same program is then sent its line and
    // waited for again.
    EXPECT_EQ(t.waitExit(100ms), std::nullopt);
    t.send("line\r");
    EXPECT_EQ(t.waitExit(), 3);
    EXPECT_FALSE(t.running());
}

const auto kNever = [](const TerminalSession&) { return false; };

// A program asleep reading its terminal, with nothing unread either way, is
// still: a wait for what it does not show ends at once, far before its
// timeout, and output that input brings later is seen.
TEST(TerminalSession, AWaitEndsOnceTheProgramIsStill) {
    TerminalSession t("/bin/sh", Shell("printf ready; read x; printf late; read y"));
    ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
    const auto start = Clock::now();
    EXPECT_EQ(t.waitUntil(kNever, 30s), TerminalSession::WaitEnd::Still);
    EXPECT_FALSE(t.waitForAnywhere("late", 30s));
    EXPECT_LT(Clock::now() - start, 15s);
    t.send(keys::kEnter);
    EXPECT_TRUE(t.waitForAnywhere("late")) << t.screenDump();
    EXPECT_TRUE(t.waitUntilStill());
}

// A program that sleeps on anything but its terminal is not still, however
// long it is quiet: a timer, a pipe or a child it waits for. Its waits run
// to their timeout, and what it shows when it wakes is seen.
TEST(TerminalSession, AWaitGoesOnWhileTheProgramWaitsForSomethingElse) {
    test_support::TempDir dir;
    const std::string fifo = (dir.path() / "gate").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        std::string script;
    };
    const std::vector<Case> cases = {
        {"a timer", "printf ready; sleep 600"},
        {"a child", "printf ready; (read x < '" + fifo + "'); echo woken"},
        {"a pipe", "printf ready; read x < '" + fifo + "'; echo woken"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalSession t("/bin/sh", Shell(c.script));
        ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
        const auto start = Clock::now();
        EXPECT_EQ(t.waitUntil(kNever, 300ms), TerminalSession::WaitEnd::TimedOut);
        EXPECT_GE(Clock::now() - start, 300ms);
        EXPECT_FALSE(t.waitUntilStill(0ms));
    }
    // The pipe's writer comes while the wait goes on; the wait sees the
    // program wake.
    TerminalSession t("/bin/sh", Shell("printf ready; read x < '" + fifo + "'; echo woken"));
    ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
    bool written = false;
    EXPECT_TRUE(t.waitFor([&](const TerminalSession& s) {
        if (!written) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                written = ::write(fd, "x\n", 2) == 2;
                ::close(fd);
            }
        }
        return s.rowText(1).rfind("readywoken", 0) == 0;
    })) << t.screenDump();
}

// Input on its way to a still program must not be taken for stillness: key
// after key, each wait sees the key's echo and never ends early.
TEST(TerminalSession, InputOnItsWayIsNoStillness) {
    TerminalSession t("/bin/sh", Shell("stty raw -echo; printf ready; exec cat"));
    ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
    std::string typed;
    for (int i = 0; i < 300; ++i) {
        const std::string key(1, static_cast<char>('a' + i % 26));
        typed += key;
        t.send(key);
        ASSERT_TRUE(t.waitFor([&](const TerminalSession& s) {
            std::string shown;
            for (int row = 1; row <= s.cursorRow(); ++row)
                shown += s.rowText(row);
            shown.erase(shown.find_last_not_of(' ') + 1);
            return shown == "ready" + typed;
        })) << "key "
            << i << "\n"
            << t.screenDump();
    }
}

// Text is found by what it shows, in reading order, by its cells: a wide
// or multibyte character before it counts as the columns it covers.
TEST(TerminalSession, FindsTextByItsCells) {
    TerminalSession t("/bin/sh", Shell("printf '\\033[2;3H\\342\\226\\210 Go\\033[4;10HGo Go'; "
                                       "printf '\\033[6;1H\\345\\255\\227Go'; read x"));
    ASSERT_TRUE(t.waitForAnywhere("字Go")) << t.screenDump();  // the last written
    EXPECT_EQ(t.find("█ Go"), (Place{2, 3}));
    EXPECT_EQ(t.findAll("Go"), (std::vector<Place>{{2, 5}, {4, 10}, {4, 13}, {6, 3}}));
    EXPECT_EQ(t.find("Go Go"), (Place{4, 10}));
    EXPECT_EQ(t.find("Stop"), std::nullopt);
    EXPECT_EQ(t.find(""), std::nullopt);
}

// Echo is off so the replies do not appear on the screen, and line mode is off because they
// contain no newline that would release them to dd. The counts are the exact reply lengths:
// "\033[3;7R" is 6 bytes and "\033[?1;2c" is 7. tr turns the escape byte into "E" to make them
// printable.
TEST(TerminalSession, TerminalQueriesAreAnswered) {
    // Cursor position report, then primary device attributes, read back raw.
    TerminalSession t("/bin/sh", Shell("stty -echo -icanon; printf '\\033[3;7H\\033[6n'; "
                                       "r=$(dd bs=1 count=6 2>/dev/null | tr '\\033' E); "
                                       "printf '\\033[c'; "
                                       "d=$(dd bs=1 count=7 2>/dev/null | tr '\\033' E); "
                                       "printf '\\033[10;1Hcpr=%s da=%s.' \"$r\" \"$d\""));
    ASSERT_TRUE(t.waitForText(10, 1, "cpr=E[3;7R da=E[?1;2c.")) << t.screenDump();
    EXPECT_EQ(t.waitExit(), 0);
}

TEST(TerminalSession, ClicksAndKeysArriveAsXtermSendsThem) {
    TerminalSession t("/bin/sh", Shell("stty raw -echo; printf ready; "
                                       "r=$(dd bs=1 count=26 2>/dev/null | tr '\\033' E); "
                                       "printf '\\r\\ngot=%s.' \"$r\""));
    ASSERT_TRUE(t.waitForAnywhere("ready")) << t.screenDump();
    t.click(3, 12);
    t.send(keys::kUp);
    t.send(keys::kF1);
    // The 26 bytes that dd takes are two mouse reports of 10, press (M) and release (m), and 3 for
    // each key. A report names the column before the row, the reverse of click's parameters. A
    // change to the keys sent must change the count as well, or dd waits for more or leaves some
    // unread.
    ASSERT_TRUE(t.waitForText(2, 1, "got=E[<0;12;3ME[<0;12;3mE[AEOP.")) << t.screenDump();
}

TEST(TerminalSession, MegabytesOfOutputAreDrainedExactly) {
    // 70,000 lines of 70 characters; the terminal turns each "\n" into "\r\n".
    TerminalSession t("/bin/sh",
                      Shell("yes 01234567890123456789012345678901234567890123456789012345678901"
                            "23456789 | head -n 70000; echo END"));
    auto start = Clock::now();
    ASSERT_EQ(t.waitExit(60s), 0) << t.screenDump();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    RecordProperty("drain_ms", static_cast<int>(ms.count()));
    // Each line is 70 characters plus "\r\n", 72 bytes, and "END\r\n" adds 5.
    EXPECT_EQ(t.bytesReceived(), 70000u * 72u + 5u);
    // The final newline leaves the cursor on row 25, so "END" is on row 24 and the last long line
    // on row 23.
    EXPECT_EQ(t.text(23, 1, 12), "012345678901") << t.screenDump();
    EXPECT_EQ(t.text(24, 1, 4), "END ") << t.screenDump();
    t.resetByteCount();
    EXPECT_EQ(t.bytesReceived(), 0u);
}

TEST(TerminalSession, LargeInputIsSentWhileTheEchoIsDrained) {
    // The program echoes all it reads; a sender that did not read meanwhile
    // would fill both directions of the pty and block for good.
    constexpr std::size_t kSize = 200000;
    TerminalSession t("/bin/sh", Shell("stty raw -echo; printf R; head -c " +
                                       std::to_string(kSize) + "; printf END"));
    // "R" is printed after stty, so seeing it proves that raw mode is on before the input is sent.
    // The count is reset afterwards to leave "R" out, so only the echo and the 3 bytes of "END"
    // remain.
    ASSERT_TRUE(t.waitForText(1, 1, "R")) << t.screenDump();
    t.resetByteCount();
    t.send(std::string(kSize, 'a'));
    ASSERT_EQ(t.waitExit(), 0) << t.screenDump();
    EXPECT_EQ(t.bytesReceived(), kSize + 3);
    // "R" and 200000 letters fill 2500 rows of 80 and one cell more, so the last "a" is in column
    // 1 and "END" follows on the same row.
    EXPECT_TRUE(t.waitForAnywhere("aEND")) << t.screenDump();
}

TEST(TerminalSession, EnvironmentWorkingDirectoryAndStandardStreams) {
    const test_support::TempDir temp;
    const std::filesystem::path& dir = temp.path();
    ::setenv("XPK_HARNESS_LEAK", "1", 1);
    // ${XPK_HARNESS_LEAK-unset} yields "unset" only if the variable is absent. It was set in the
    // test's own process, so this shows that the program does not inherit the whole environment,
    // while HOME does come through.
    SessionOptions o = Shell(
        "pwd; printf '%s|%s|%s|%s|%s|%s\\n' \"$TERM\" \"$LANG\" \"$LC_ALL\" \"$EXTRA\" "
        "\"${XPK_HARNESS_LEAK-unset}\" \"$HOME\"; "
        "[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo all-ttys; echo to-stderr >&2");
    o.cwd = dir.string();
    // LC_ALL is one of the defaults, so this entry checks that an extra value replaces the
    // default; EXTRA checks that a value may contain a blank.
    o.extra_env = {"EXTRA=x y", "LC_ALL=C"};
    TerminalSession t("/bin/sh", o);
    EXPECT_EQ(t.waitExit(), 0) << t.screenDump();
    ::unsetenv("XPK_HARNESS_LEAK");
    const char* home = std::getenv("HOME");
    std::string vars = std::string("xterm-256color|C.UTF-8|C|x y|unset|") + (home ? home : "");
    // The extra cell must be blank, which proves that the text ends there. The path and the
    // variables must each fit in one row, since a wrapped line would shift the rows checked below.
    EXPECT_EQ(t.text(1, 1, static_cast<int>(dir.string().size()) + 1), dir.string() + " ")
        << t.screenDump();
    EXPECT_EQ(t.text(2, 1, static_cast<int>(vars.size()) + 1), vars + " ") << t.screenDump();
    EXPECT_EQ(t.text(3, 1, 8), "all-ttys") << t.screenDump();
    EXPECT_EQ(t.text(4, 1, 9), "to-stderr") << t.screenDump();
}

// The harness as a job-control shell. A program that stops leaves the
// terminal to the shell, which notes the modes it left, puts its own back
// and writes its line; fg gives the terminal back to the program and
// continues it.
TEST(TerminalSession, JobControlMovesTheTerminalBetweenShellAndProgram) {
    // "fore" or "back", as the terminal's foreground group is the shell's own.
    const auto where = [](const std::string& mark) {
        // Fields 5 and 8 of /proc/PID/stat are the process group and the terminal's foreground
        // group. $$ is outside the single quotes, so the script's shell puts in its own id, not
        // awk's.
        return "awk '{print ($5 == $8 ? \"fore\" : \"back\") \"" + mark + "\"}' /proc/$$/stat";
    };
    SessionOptions o = Shell("stty raw -echo; " + where("1") + "; kill -STOP $$; " + where("2") +
                             "; read x; echo \"got $x\"");
    o.job_control = true;
    TerminalSession t("/bin/sh", o);
    ASSERT_TRUE(t.waitForAnywhere("fore1")) << t.screenDump();
    ASSERT_TRUE(t.waitStopped()) << t.screenDump();
    EXPECT_TRUE(t.stopped());
    EXPECT_FALSE(t.lineModeAtStop());  // raw, as the program left it
    EXPECT_TRUE(t.waitForAnywhere("[1]+  Stopped")) << t.screenDump();
    // A stopped program has not ended, so it still counts as running.
    EXPECT_TRUE(t.running());

    t.foreground();
    ASSERT_TRUE(t.waitForAnywhere("fore2")) << t.screenDump();
    // Checked only after "fore2" has appeared, which the script prints once it has been continued.
    EXPECT_FALSE(t.stopped());
    EXPECT_TRUE(t.lineMode());  // as the shell had it at the start
    // The script had set raw mode, in which "\r" would not end the line for read; the modes
    // restored by foreground() turn it into a newline.
    t.send("y\r");
    EXPECT_EQ(t.waitExit(), 0) << t.screenDump();
    EXPECT_TRUE(t.waitForAnywhere("got y")) << t.screenDump();
}

// Started in the background, a program may write but not read: reading
// stops it until fg brings it to the foreground. Meanwhile the terminal is
// in the modes of the shell's prompt.
TEST(TerminalSession, JobStartedInTheBackgroundStopsWhenItReads) {
    SessionOptions o = Shell(
        "awk '{print ($5 == $8 ? \"fore\" : \"back\") \"ground\"}' /proc/$$/stat; "
        "read x; echo \"got $x\"; exit 4");
    o.job_control = true;
    o.background = true;
    TerminalSession t("/bin/sh", o);
    ASSERT_TRUE(t.waitForAnywhere("background")) << t.screenDump();
    ASSERT_TRUE(t.waitStopped()) << t.screenDump();
    // This script never changes the modes: what is seen at the stop are those the shell set for
    // its own prompt.
    EXPECT_FALSE(t.lineModeAtStop());
    t.foreground();
    t.send("y\r");
    EXPECT_EQ(t.waitExit(), 4) << t.screenDump();
    EXPECT_TRUE(t.waitForAnywhere("got y")) << t.screenDump();
}

TEST(TerminalSession, DestructorEndsAProgramThatIgnoresSigterm) {
    pid_t pid;
    auto start = Clock::now();
    {
        TerminalSession t("/bin/sh", Shell("trap '' TERM HUP; printf ready; "
                                           "while :; do echo busy; done"));
        // "busy" comes after the trap is in place, so TERM and HUP are surely ignored by the time
        // the destructor runs, and the program is still writing without pause.
        ASSERT_TRUE(t.waitForAnywhere("busy")) << t.screenDump();
        pid = t.pid();
        ASSERT_GT(pid, 0);
    }
    EXPECT_LT(Clock::now() - start, 5s);
    // Reaped: the process id no longer names a process of ours.
    errno = 0;
    // Signal 0 sends nothing and only tests for the process. An ended but unreaped child would
    // still be found, so ESRCH shows that the destructor also collected it.
    EXPECT_EQ(::kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace harness
