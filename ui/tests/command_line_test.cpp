// SPDX-License-Identifier: MIT
// xpklink with arguments, run as a build system runs it: on real files, with
// standard input not a terminal and TERM unset. What it writes, what it says
// on standard error, its exit status, and every file as it was after a
// failure.

#include "ui/command_line.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/shown_name.hpp"
#include "ui/tests/command_line_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;

std::string Reason(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

using CommandLine = CommandLineTest;

TEST_F(CommandLine, WritesTheModuleOfTheGoldenExampleSilently) {
    const RunResult r = run({"clock.bin", "clock.cpy", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string module = ReadFile(path("CLKLINK.QRN"));
    EXPECT_TRUE(module == ExpectedClockModule()) << module;  // what the form writes
    EXPECT_EQ(Snapshot(dir_.path()).size(), 3u);             // no temporary file left
}

// Names as a DOS user writes them reach the module as written and the files
// on the host by the form's rules; an existing module is replaced without a
// question.
TEST_F(CommandLine, DosNamesAndAnExistingModuleAsTheFormWouldHaveThem) {
    fs::create_directory(path("lib"));
    fs::rename(path("clock.bin"), path("lib/clock.bin"));
    WriteFile(path("clklink.qrn"), "old module\r\n");
    const RunResult r = run({"C:LIB\\CLOCK.BIN", "CLOCK.CPY", "clklink.qrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string module = ReadFile(path("clklink.qrn"));
    EXPECT_TRUE(module == ClockModule("C:LIB\\CLOCK.BIN", "CLKLINK", "CLOCK")) << module;
}

// A name the shell hands over in UTF-8 reaches the module as the code page
// 437 bytes the form would hold for it, and the host file by its UTF-8 name.
TEST_F(CommandLine, Utf8NamesAreTheFormsCodePage437Names) {
    fs::rename(path("clock.bin"), path("caf\xc3\xa9.bin"));  // café.bin
    const RunResult r = run({"caf\xc3\xa9.bin", "clock.cpy", "\xc3\xa9t\xc3\xa9.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string module = ReadFile(path("\xc3\xa9t\xc3\xa9.QRN"));
    // The module's base name and the global map are upper-cased in ASCII only.
    std::string expected = ClockModule("caf\x82.bin", "\x82T\x82", "caf\x82");
    expected.replace(expected.find("\t\tINIT_CLOCK\r\n"), 14, "\t\tINIT_CAF\x82\r\n");
    EXPECT_TRUE(module == expected) << module;
    // A message shows the name as typed.
    const RunResult missing = run({"n\xc3\xb6pe.bin", "clock.cpy", "X.QRN"});
    EXPECT_EQ(missing.err,
              "xpklink: Could Not Open n\xc3\xb6pe.bin For Reading" + Reason(ENOENT) + "\n");
}

TEST_F(CommandLine, NoSwapGivesZeroAndOptionsMayFollowTheNames) {
    const RunResult r = run({"clock.bin", "clock.cpy", "--no-swap", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = ClockModule("clock.bin", "CLKLINK");
    expected.replace(expected.find("BININIT(1,"), 10, "BININIT(0,");
    EXPECT_TRUE(ReadFile(path("CLKLINK.QRN")) == expected);
}

// An option is an option wherever it stands, also where POSIXLY_CORRECT
// would have getopt stop at the first name: none becomes a file's name.
// After "--" everything is a name.
TEST_F(CommandLine, OptionsInAnyPositionWhateverTheEnvironment) {
    std::string no_swap = ClockModule("clock.bin", "CLKLINK");
    no_swap.replace(no_swap.find("BININIT(1,"), 10, "BININIT(0,");
    const std::string listing = ClockListing();
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::string err;
        std::string module;  // CLKLINK.QRN afterwards; empty: none
    };
    const std::vector<Case> cases{
        {{"clock.bin", "clock.cpy", "--list"}, listing, "", ""},
        {{"clock.bin", "--list", "clock.cpy"}, listing, "", ""},
        {{"clock.bin", "clock.cpy", "CLKLINK.QRN", "-v"},
         "",
         Lines(ClockProgressLines()),
         ExpectedClockModule()},
        {{"clock.bin", "clock.cpy", "CLKLINK.QRN", "--no-swap"}, "", "", no_swap},
        {{"clock.bin", "--load-name", "clock.bin", "clock.cpy", "CLKLINK.QRN"},
         "",
         "",
         ExpectedClockModule()},
        {{"clock.bin", "clock.cpy", "CLKLINK.QRN", "--", "-v"},
         "",
         "xpklink: expected three names, BINARY PROTOTYPES MODULE, but got 4\n"
         "Try 'xpklink --help'.\n",
         ""},
    };
    for (const char* environment : {"", "POSIXLY_CORRECT=1"}) {
        for (const Case& c : cases) {
            const std::string what = std::string(environment) + " " + c.args.back();
            fs::remove(path("CLKLINK.QRN"));
            RunSetting setting;
            if (*environment != '\0')
                setting.environment = {environment};
            const RunResult r = run(c.args, setting);
            EXPECT_EQ(r.status, c.err.find("Try") != std::string::npos ? 2 : 0) << what;
            EXPECT_EQ(r.out, c.out) << what;
            EXPECT_EQ(r.err, c.err) << what;
            if (c.module.empty())
                EXPECT_FALSE(fs::exists(path("CLKLINK.QRN"))) << what;
            else
                EXPECT_TRUE(ReadFile(path("CLKLINK.QRN")) == c.module) << what;
            // No file takes an option's name; only the inputs and the module
            // are there.
            EXPECT_EQ(Snapshot(dir_.path()).size(), c.module.empty() ? 2u : 3u) << what;
        }
    }
}

// Host paths longer than the form's 64 characters name the files; the
// module carries --load-name, and is then byte for byte the form's module
// for that name typed in its first field. Without --load-name the long path
// would be the carried name, which the module cannot take.
TEST_F(CommandLine, LongHostPathsWithTheLoadNameTheModuleCarries) {
    const fs::path deep = dir_.path() / std::string(70, 'd') / "build";
    fs::create_directories(deep);
    fs::rename(path("clock.bin"), deep / "clock.bin");
    fs::rename(path("clock.cpy"), deep / "clock.cpy");
    const std::string binary = (deep / "clock.bin").string();
    const std::string prototypes = (deep / "clock.cpy").string();
    const std::string module = (deep / "CLOCKLNK.QRN").string();
    ASSERT_GT(binary.size(), 64u);

    const RunResult r = run({"--load-name", "c:\\libs\\clock.bin", binary, prototypes, module});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(ReadFile(module) == ClockGoldenModule()) << ReadFile(module);
    // The last --load-name counts; --load-name=NAME works too.
    const RunResult again = run({"--load-name=X.BIN", "--load-name=CLOCK.BIN", binary, prototypes,
                                 (deep / "CLKLINK.QRN").string()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(ReadFile(deep / "CLKLINK.QRN") == ClockModule("CLOCK.BIN", "CLKLINK", "CLOCK"));

    // Messages name the files by the paths given, whatever --load-name says,
    // however long (here longer than the halt window's buffer).
    const std::string far =
        (deep / std::string(200, 'f') / std::string(200, 'g') / std::string(200, 'h') / "clock.bin")
            .string();
    const RunResult missing = run({"--load-name", "CLOCK.BIN", far, prototypes, module});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "xpklink: Could Not Open " + far + " For Reading" + Reason(ENOENT) + "\n");

    const auto before = Snapshot(dir_.path());
    const RunResult refused = run({binary, prototypes, (deep / "NEW.QRN").string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "xpklink: BINARY '" + binary +
                               "' is longer than the 64 characters the module carries; give the "
                               "name to carry with --load-name NAME\nTry 'xpklink --help'.\n");
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(CommandLine, VerboseWritesTheProgressLinesToStandardError) {
    for (const char* option : {"-v", "--verbose", "--verb"}) {
        const RunResult r = run({option, "clock.bin", "clock.cpy", "CLKLINK.QRN"});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(r.err, Lines(ClockProgressLines())) << option;
    }
    // The lines that come before a failure, then its message.
    WriteFile(path("empty.cpy"), "");
    const RunResult r = run({"-v", "clock.bin", "empty.cpy", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = ClockProgressLines();
    lines.push_back("xpklink: empty.cpy Does Not Declare Function DAYNUM");
    EXPECT_EQ(r.err, Lines(lines));
}

// Started with standard input, output and error closed, the program's own
// files cannot take their places: nothing it prints lands in the module.
TEST_F(CommandLine, ClosedStandardDescriptorsKeepTheModuleClean) {
    const ChildEnd end = RunInChild([this] {
        if (chdir(dir_.path().c_str()) != 0)
            return 126;
        for (int fd = 0; fd < 3; ++fd)
            close(fd);
        char* argv[] = {const_cast<char*>(XPKLINK_PATH),  const_cast<char*>("-v"),
                        const_cast<char*>("clock.bin"),   const_cast<char*>("clock.cpy"),
                        const_cast<char*>("CLKLINK.QRN"), nullptr};
        char path[] = "PATH=/usr/bin:/bin";
        char* env[] = {path, nullptr};
        execve(XPKLINK_PATH, argv, env);
        return 127;
    });
    EXPECT_EQ(end, ChildEnd::exitedWith(0));
    const std::string module = ReadFile(path("CLKLINK.QRN"));
    EXPECT_TRUE(module == ClockModule("clock.bin", "CLKLINK")) << module;
}

// The largest table's lines come in bursts, many of them, all in order and
// all before the message that ends the generation.
TEST_F(CommandLine, VerboseLinesOfTheLargestTableComeWholeAndInOrder) {
    std::vector<XpkRoutine> routines;
    std::vector<std::string> lines{"Number Of Routines     : 255"};
    const char* const words[] = {"STRING", "SHORT", "LONG", "SREAL"};
    for (int i = 1; i <= 255; ++i) {
        XpkRoutine routine{"FN" + std::to_string(10000 + i), true, {}};
        lines.push_back("Procedure Name         : " + routine.name);
        lines.push_back("Number Parameters      : 64");
        for (int p = 0; p < 64; ++p) {
            routine.params.push_back(static_cast<std::uint8_t>(p % 4));
            lines.push_back(std::string("Parameter Type         : ") + words[p % 4]);
        }
        routines.push_back(routine);
    }
    WriteFile(path("WORST.BIN"), BuildXpk(routines));
    WriteFile(path("WORST.CPY"), "FUNC(FN10001),LONG\r\n");
    const RunResult r = run({"-v", "WORST.BIN", "WORST.CPY", "WORST.QRN"});
    EXPECT_EQ(r.status, 1);
    lines.push_back("xpklink: WORST.CPY Does Not Declare Function FN10002");
    ASSERT_EQ(lines.size(), 16831u + 1);
    EXPECT_TRUE(r.err == Lines(lines)) << r.err.size() << " bytes";
}

// Every failure: its message on standard error, with the system's reason
// or the place in the prototype file where there is one; exit 1; and every
// file as it was, an existing module included.
TEST_F(CommandLine, FailuresSayWhyAndWhereAndLeaveEveryFileAsItWas) {
    WriteFile(path("OLD.QRN"), "old module\r\n");
    WriteFile(path("bad.bin"), "XYZ" + ClockBinary().substr(3));
    WriteFile(path("short.bin"), ClockBinary().substr(0, 30));
    WriteFile(path("typeless.cpy"), "FUNC(DAYNUM),INTEGER\r\nFUNC(TICKS),REAL\r\n");
    WriteFile(path("late.cpy"), "! the clock\r\n\r\n  FUNC(DAYNUM),LONG\r\n\tFUNC(TICKS)");
    WriteFile(path("cut.cpy"), "FUNC(DAYNUM),LONG\nFUNC(A),REAL\rFUNC(X)\rFUNC(TICKS");
    WriteFile(path("ctl.bin"), BuildXpk({{"BAD\x1bNAME", false, {}}}));
    WriteFile(path("X'.BIN"), ClockBinary());
    WriteFile(path("X.BIN"), ClockBinary().substr(0, 9));
    WriteFile(path("A!.BIN"), ClockBinary());
    fs::create_directory(path("adir"));
    const std::string long_name(64, 'n');  // the longest carried name
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"nothere.bin", "clock.cpy", "OLD.QRN"},
         "Could Not Open nothere.bin For Reading" + Reason(ENOENT)},
        {{"clock.bin", "nothere.cpy", "OLD.QRN"},
         "Could Not Open nothere.cpy For Reading" + Reason(ENOENT)},
        {{"clock.bin", "clock.cpy", "nodir\\X.QRN"},
         "Could Not Open nodir\\X.QRN For Writing" + Reason(ENOENT)},
        {{"adir", "clock.cpy", "OLD.QRN"}, "Could Not Open adir For Reading" + Reason(EISDIR)},
        {{"/dev/null", "clock.cpy", "OLD.QRN"},
         "Could Not Open /dev/null For Reading (Not a regular file)"},
        {{"clock.bin", "clock.cpy", "adir"}, "Could Not Open adir For Writing" + Reason(EISDIR)},
        {{"bad.bin", "clock.cpy", "OLD.QRN"}, "Invalid XPK Signature: bad.bin is not a XPK"},
        {{"short.bin", "clock.cpy", "OLD.QRN"},
         "Could Not Read Parameter Descriptor in short.bin (the file ends after 30 bytes)"},
        {{"X.BIN", "clock.cpy", "NEW.QRN"}, "Could Not Read X.BIN (the file ends after 9 bytes)"},
        {{"ctl.bin", "clock.cpy", "OLD.QRN"}, "Invalid Routine Name In ctl.bin"},
        {{"X'.BIN", "clock.cpy", "NEW.QRN"}, "XPK Binary File Name:(X'.BIN) Is Not Valid"},
        {{"A!.BIN", "clock.cpy", "OLD.QRN"}, "XPK Binary File Name:(A!.BIN) Is Not Valid"},
        {{"clock.bin", "typeless.cpy", "OLD.QRN"},
         "typeless.cpy:1: Function DAYNUM Has Invalid Return Type In typeless.cpy"},
        {{"clock.bin", "late.cpy", "OLD.QRN"},
         "late.cpy:4: Function TICKS Has Invalid Return Type In late.cpy"},
        {{"clock.bin", "cut.cpy", "OLD.QRN"},
         "cut.cpy:4: Function TICKS Has Invalid Syntax In cut.cpy"},
        {{"clock.bin", "clock.cpy", "clock.cpy"}, "clock.cpy Is One Of The Input Files"},
        {{long_name, "clock.cpy", "OLD.QRN"},
         "Could Not Open " + long_name + " For Reading" + Reason(ENOENT)},
        {{"--", "-v", "clock.cpy", "OLD.QRN"}, "Could Not Open -v For Reading" + Reason(ENOENT)},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "xpklink: " + c.message + "\n");
        EXPECT_EQ(Snapshot(dir_.path()), before) << c.message;
    }
}

// With no file descriptor to spare, the reason says so.
TEST_F(CommandLine, TooManyOpenFilesIsTheReasonGiven) {
#ifdef XPK_SANITIZED
    GTEST_SKIP() << "the sanitizers' run-time needs descriptors of its own";
#endif
    WriteFile(path("OLD.QRN"), "old module\r\n");
    const auto before = Snapshot(dir_.path());
    // 0 to 2 are taken and one is left: the inputs cannot both be open.
    const RunResult r = run({"clock.bin", "clock.cpy", "OLD.QRN"}, {.max_files = 4});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string reason = " For Reading" + Reason(EMFILE) + "\n";
    EXPECT_EQ(r.err.rfind("xpklink: Could Not Open clock.", 0), 0u) << r.err;
    ASSERT_GE(r.err.size(), reason.size());
    EXPECT_EQ(r.err.substr(r.err.size() - reason.size()), reason) << r.err;
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(CommandLine, UsageErrorsSayWhatIsWrongInOneLineAndExitTwo) {
    const std::string too_long(65, 'n');
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--bogus", "clock.bin", "clock.cpy", "X.QRN"}, "unrecognized option '--bogus'"},
        {{"-x", "clock.bin", "clock.cpy", "X.QRN"}, "invalid option -- 'x'"},
        {{"--ver", "clock.bin", "clock.cpy", "X.QRN"}, "option '--ver' is ambiguous"},
        {{"--l", "clock.bin"}, "option '--l' is ambiguous"},
        {{"--verbose=yes", "clock.bin", "clock.cpy", "X.QRN"},
         "option '--verbose' doesn't allow an argument"},
        {{"--no-swap=1", "clock.bin", "clock.cpy", "X.QRN"},
         "option '--no-swap' doesn't allow an argument"},
        {{"clock.bin", "clock.cpy", "X.QRN", "--load-name"},
         "option '--load-name' requires an argument"},
        {{"-v"}, "expected three names, BINARY PROTOTYPES MODULE, but got 0"},
        {{"--"}, "expected three names, BINARY PROTOTYPES MODULE, but got 0"},
        {{"clock.bin", "clock.cpy"}, "expected three names, BINARY PROTOTYPES MODULE, but got 2"},
        {{"clock.bin", "clock.cpy", "X.QRN", "Y.QRN"},
         "expected three names, BINARY PROTOTYPES MODULE, but got 4"},
        {{"--check", "clock.bin", "clock.cpy"},
         "expected three names, BINARY PROTOTYPES MODULE, but got 2"},
        {{"--list"}, "--list expects BINARY [PROTOTYPES], but got 0 names"},
        {{"--list", "clock.bin", "clock.cpy", "X.QRN"},
         "--list expects BINARY [PROTOTYPES], but got 3 names"},
        {{"--check", "--list", "clock.bin"}, "--check and --list cannot be used together"},
        {{"--list", "--no-swap", "clock.bin"}, "--no-swap does not go with --list"},
        {{"--list", "--load-name", "A.BIN", "clock.bin"}, "--load-name does not go with --list"},
        // The names: empty, too long to be carried, or not to be shown raw.
        {{"", "clock.cpy", "X.QRN"}, "an empty name for BINARY"},
        {{"clock.bin", "clock.cpy", ""}, "an empty name for MODULE"},
        {{"--load-name=", "clock.bin", "clock.cpy", "X.QRN"}, "an empty name for --load-name"},
        {{too_long, "clock.cpy", "X.QRN"},
         "BINARY '" + too_long +
             "' is longer than the 64 characters the module carries; give the name to carry "
             "with --load-name NAME"},
        {{"--load-name", too_long, "clock.bin", "clock.cpy", "X.QRN"},
         "the load name '" + too_long + "' is longer than 64 characters"},
        {{"clock.bin", "clock.cpy", "X\x1b[2J.QRN"},
         "the name 'X\\x1b[2J.QRN' holds a control character"},
        {{"clock.bin", "clock.cpy",
          "X\xc2\x9b"
          "2J.QRN"},  // CSI, a C1 control
         "the name 'X\\xc2\\x9b2J.QRN' holds a control character"},
        {{"caf\xe9.bin", "clock.cpy", "X.QRN"}, "the name 'caf\\xe9.bin' is not valid UTF-8"},
        {{"--load-name", "\xc3\x28.BIN", "clock.bin", "clock.cpy", "X.QRN"},
         "the name '\\xc3(.BIN' is not valid UTF-8"},
        {{"\xe6\x97\xa5.bin", "clock.cpy", "X.QRN"},
         "the name '\xe6\x97\xa5.bin' holds a character that code page 437 lacks"},
        {{"--\x1b[31m"}, "unrecognized option '--\\x1b[31m'"},
        // Characters that reorder or break the line are shown as code points.
        {{"X\xe2\x80\xaeNIB.QRN", "clock.cpy", "X.QRN"},  // U+202E, right-to-left override
         "the name 'X\\u{202e}NIB.QRN' holds a character that code page 437 lacks"},
        {{"clock.bin", "clock.cpy",
          "A\xe2\x80\xa8"
          "B.QRN"},  // U+2028, line separator
         "the name 'A\\u{2028}B.QRN' holds a character that code page 437 lacks"},
        // "-" names neither standard input nor output.
        {{"-", "clock.cpy", "X.QRN"},
         "'-' cannot be BINARY: xpklink reads and writes files only (a file named - is ./-)"},
        {{"clock.bin", "-", "X.QRN"},
         "'-' cannot be PROTOTYPES: xpklink reads and writes files only (a file named - is ./-)"},
        {{"clock.bin", "clock.cpy", "-"},
         "'-' cannot be MODULE: xpklink reads and writes files only (a file named - is ./-)"},
        {{"--", "clock.bin", "clock.cpy", "-"},
         "'-' cannot be MODULE: xpklink reads and writes files only (a file named - is ./-)"},
        {{"--list", "-"},
         "'-' cannot be BINARY: xpklink reads and writes files only (a file named - is ./-)"},
        {{"--check", "clock.bin", "clock.cpy", "-"},
         "'-' cannot be MODULE: xpklink reads and writes files only (a file named - is ./-)"},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.out, "") << c.line;
        EXPECT_EQ(r.err, "xpklink: " + c.line + "\nTry 'xpklink --help'.\n");
        EXPECT_EQ(Snapshot(dir_.path()), before) << c.line;
    }
}

// Every limit of the command line from both sides: just below it and at it
// the name or the names are taken, just above it they are refused. The
// carried name counts the characters the form's field would hold: "\xc3\xa9"
// (é) is one, the byte 0x82.
TEST_F(CommandLine, LimitsFromTheAcceptingSideAsFromTheRefusing) {
    const std::string e = "\xc3\xa9";
    const auto n = [](std::size_t count) { return std::string(count, 'n'); };
    for (const std::string& name : {n(63), n(64), n(65), n(62) + e, n(63) + e})
        fs::copy_file(path("clock.bin"), path(name));
    const auto too_long_load = [](const std::string& name) {
        return "the load name '" + name + "' is longer than 64 characters";
    };
    const auto too_long_binary = [](const std::string& name) {
        return "BINARY '" + name +
               "' is longer than the 64 characters the module carries; give the name to carry "
               "with --load-name NAME";
    };
    const std::string three = "expected three names, BINARY PROTOTYPES MODULE, but got ";
    const std::string list = "--list expects BINARY [PROTOTYPES], but got ";
    struct Case {
        std::vector<std::string> args;
        std::string refusal;  // empty: taken
        std::string carried;  // what BININIT carries when taken; empty: no module
    };
    const std::vector<Case> cases = {
        // --load-name: at most 64 characters.
        {{"--load-name", n(63), "clock.bin", "clock.cpy", "X.QRN"}, "", n(63)},
        {{"--load-name", n(64), "clock.bin", "clock.cpy", "X.QRN"}, "", n(64)},
        {{"--load-name", n(65), "clock.bin", "clock.cpy", "X.QRN"}, too_long_load(n(65)), ""},
        {{"--load-name", n(63) + e, "clock.bin", "clock.cpy", "X.QRN"}, "", n(63) + "\x82"},
        {{"--load-name", n(64) + e, "clock.bin", "clock.cpy", "X.QRN"},
         too_long_load(n(64) + e),
         ""},
        {{"--check", "--load-name", n(64), "clock.bin", "clock.cpy", "X.QRN"}, "", ""},
        {{"--check", "--load-name", n(65), "clock.bin", "clock.cpy", "X.QRN"},
         too_long_load(n(65)),
         ""},
        // BINARY carried as given: the same 64 characters.
        {{n(63), "clock.cpy", "X.QRN"}, "", n(63)},
        {{n(64), "clock.cpy", "X.QRN"}, "", n(64)},
        {{n(65), "clock.cpy", "X.QRN"}, too_long_binary(n(65)), ""},
        {{n(62) + e, "clock.cpy", "X.QRN"}, "", n(62) + "\x82"},
        {{n(63) + e, "clock.cpy", "X.QRN"}, "", n(63) + "\x82"},
        {{"--check", n(64), "clock.cpy", "X.QRN"}, "", ""},
        {{"--check", n(65), "clock.cpy", "X.QRN"}, too_long_binary(n(65)), ""},
        // As many names as the form takes.
        {{"clock.bin", "clock.cpy"}, three + "2", ""},
        {{"clock.bin", "clock.cpy", "X.QRN"}, "", "clock.bin"},
        {{"clock.bin", "clock.cpy", "X.QRN", "Y.QRN"}, three + "4", ""},
        {{"--check", "clock.bin", "clock.cpy"}, three + "2", ""},
        {{"--check", "clock.bin", "clock.cpy", "X.QRN", "Y.QRN"}, three + "4", ""},
        {{"--list"}, list + "0 names", ""},
        {{"--list", "clock.bin"}, "", ""},
        {{"--list", "clock.bin", "clock.cpy"}, "", ""},
        {{"--list", "clock.bin", "clock.cpy", "X.QRN"}, list + "3 names", ""},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const std::string& arg : c.args)
            what += arg + " ";
        fs::remove(path("X.QRN"));
        // --check compares with a module that is there.
        if (c.args[0] == "--check")
            WriteFile(path("X.QRN"), "");
        const RunResult r = run(c.args);
        if (!c.refusal.empty()) {
            EXPECT_EQ(r.status, 2) << what;
            EXPECT_EQ(r.err, "xpklink: " + c.refusal + "\nTry 'xpklink --help'.\n") << what;
            continue;
        }
        // Taken: --check finds the empty module out of date, the others succeed.
        EXPECT_EQ(r.status, c.args[0] == "--check" ? 1 : 0) << what << ": " << r.err;
        if (c.args[0] == "--check") {
            EXPECT_EQ(r.err, "xpklink: X.QRN is out of date (line 1 differs)\n") << what;
        } else {
            EXPECT_EQ(r.err, "") << what;
        }
        if (c.args[0] == "--list") {
            EXPECT_EQ(r.out, c.args.size() == 3 ? ClockListing() : ClockListingWithoutPrototypes())
                << what;
        }
        if (!c.carried.empty()) {
            EXPECT_NE(ReadFile(path("X.QRN")).find("BININIT(1,'" + c.carried + "')"),
                      std::string::npos)
                << what;
        }
    }
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    // The text made from the option table, which CommandLineDocs holds
    // against the README and the manual page: the usage, the options, the
    // exit status and the examples.
    EXPECT_EQ(help.out, ui::HelpText());
    EXPECT_EQ(help.out.rfind("Usage: xpklink\n       xpklink ", 0), 0u) << help.out;
    for (const char* part : {"\nOptions:\n  ", "\nExit status: 0 ", "\nExamples"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // Every line fits a terminal of 80 columns.
    for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u) << help.out.substr(start, end - start);
    // -h is --help, and either wins over names and other options given with it.
    EXPECT_EQ(run({"-h"}).out, help.out);
    EXPECT_EQ(run({"-v", "--help", "a"}).out, help.out);
    EXPECT_EQ(run({"--list", "-h"}).out, help.out);

    const RunResult version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.err, "");
    // The version, then the copyright and the licence, as GNU programs print
    // them.
    const std::string first = "xpklink " XPK_VERSION "\n";
    ASSERT_EQ(version.out.rfind(first, 0), 0u) << version.out;
    EXPECT_EQ(version.out.find("Copyright (C) "), first.size()) << version.out;
    EXPECT_NE(version.out.find("\nLicense MIT"), std::string::npos) << version.out;
    EXPECT_NE(version.out.find("\nThere is NO WARRANTY"), std::string::npos) << version.out;
}

// What is printed on standard output and cannot be written there: a
// failure, said on standard error, when the output was closed at the start
// or a write fails; the quiet end of a listing when the reader has gone.
TEST_F(CommandLine, StandardOutputThatCannotBeWritten) {
    const auto cannot = [](int error) {
        return "xpklink: cannot write the standard output" + Reason(error) + "\n";
    };
    struct Case {
        Stream out;
        int status;
        std::string err;
    };
    const std::vector<Case> streams{
        {Stream::Closed, 1, cannot(EBADF)},
        {Stream::Full, 1, cannot(ENOSPC)},
        {Stream::BrokenPipe, 0, ""},
    };
    const std::vector<std::vector<std::string>> printing{{"--list", "clock.bin"},
                                                         {"--list", "clock.bin", "clock.cpy"},
                                                         {"-h"},
                                                         {"--help"},
                                                         {"--version"}};
    const auto before = Snapshot(dir_.path());
    for (const Case& c : streams) {
        for (const std::vector<std::string>& args : printing) {
            const std::string what = args[0] + " to " + StreamName(c.out);
            const RunResult r = run(args, {.out = c.out});
            EXPECT_EQ(r.status, c.status) << what;
            EXPECT_EQ(r.err, c.err) << what;
            EXPECT_EQ(Snapshot(dir_.path()), before) << what;
        }
    }
}

// Standard error is for the user's eyes: -v lines that cannot be written
// are dropped, and the generation goes on as without -v.
TEST_F(CommandLine, ProgressLinesThatCannotBeWrittenAreDropped) {
    WriteFile(path("CLKLINK.QRN"), "old module\r\n");
    for (const Stream err : {Stream::Closed, Stream::Full, Stream::BrokenPipe}) {
        const RunResult r = run({"-v", "clock.bin", "clock.cpy", "CLKLINK.QRN"}, {.err = err});
        EXPECT_EQ(r.status, 0) << StreamName(err);
        EXPECT_EQ(r.out, "") << StreamName(err);
        EXPECT_TRUE(ReadFile(path("CLKLINK.QRN")) == ExpectedClockModule()) << StreamName(err);
        EXPECT_EQ(Snapshot(dir_.path()).size(), 3u) << StreamName(err);
        fs::remove(path("CLKLINK.QRN"));
    }
}

// A load name whose base name, the part that follows INIT_ in the module,
// would end the procedure's name early and rewrite its line. Only the base
// name counts: a blank in a directory is no part of it.
TEST_F(CommandLine, LoadNamesThatWouldBreakTheInitProcedure) {
    WriteFile(path("OLD.QRN"), "old module\r\n");
    const auto before = Snapshot(dir_.path());
    for (const std::string name : {"A B'C!D(E),F.BIN", "A B.BIN", "X'.BIN", "A!.BIN", "Q\"Q.BIN",
                                   "P(.BIN", "P).BIN", "A,B.BIN", "C:\\LIB\\BAD NAME.BIN"}) {
        const RunResult r = run({"--load-name", name, "clock.bin", "clock.cpy", "OLD.QRN"});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.out, "") << name;
        EXPECT_EQ(r.err, "xpklink: the load name '" + name +
                             "' cannot name the INIT_ procedure: its base name holds a blank or "
                             "one of ' \" ( ) , !\nTry 'xpklink --help'.\n")
            << name;
        EXPECT_EQ(Snapshot(dir_.path()), before) << name;
    }
    // What the base name leaves out may hold them; the string literal doubles
    // the apostrophe.
    const RunResult r =
        run({"--load-name", "C:\\MY LIBS\\it's\\CLOCK.BIN", "clock.bin", "clock.cpy", "OK.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string module = ReadFile(path("OK.QRN"));
    EXPECT_NE(module.find("\r\nINIT_CLOCK\tPROCEDURE\r\n"), std::string::npos) << module;
    EXPECT_NE(module.find("BININIT(1,'C:\\MY LIBS\\it''s\\CLOCK.BIN')"), std::string::npos)
        << module;
}

// Without arguments and without a terminal, the one line says how to
// convert without a screen.
TEST_F(CommandLine, WithoutArgumentsOrTerminalTheMessageShowsTheCommandLine) {
    const RunResult r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find("xpklink BINARY PROTOTYPES MODULE"), std::string::npos) << r.err;
}

// A Makefile rule as the README gives it regenerates the module when the
// binary changes, and only then.
TEST_F(CommandLine, MakefileRuleRegeneratesTheModule) {
    fs::rename(path("clock.bin"), path("CLOCK.BIN"));
    fs::rename(path("clock.cpy"), path("CLOCK.CPY"));
    WriteFile(path("Makefile"), "%.QRN: %.BIN %.CPY\n\txpklink $*.BIN $*.CPY $@\n");
    const std::string make = "cd '" + dir_.path().string() + "' && PATH='" +
                             fs::path(XPKLINK_PATH).parent_path().string() +
                             "':\"$PATH\" make -s CLOCK.QRN >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    EXPECT_TRUE(ReadFile(path("CLOCK.QRN")) == ClockModule("CLOCK.BIN", "CLOCK", "CLOCK"));
}

// A halt window's text, which may run over several lines, as one line.
TEST(CommandLineMessage, HaltTextBecomesOneLine) {
    EXPECT_EQ(ui::OneLine("Could Not Open  For Reading"), "Could Not Open  For Reading");
    // Plain ASCII on one line (every progress line): leading blanks stay.
    EXPECT_EQ(ui::OneLine("  Parameter Count  : 64   "), "  Parameter Count  : 64");
    EXPECT_EQ(ui::OneLine("   "), "");
    EXPECT_EQ(ui::OneLine("first line  \r\nsecond\nthird\r\rfourth   "),
              "first line second third fourth");
    EXPECT_EQ(ui::OneLine("\ntab\there\n"), "tab here");
    EXPECT_EQ(ui::OneLine("a  \n  b"), "a   b");
    EXPECT_EQ(ui::OneLine("caf\x82 \x1b[2J"), "café ←[2J");  // code page 437 glyphs
    EXPECT_EQ(ui::OneLine(std::string("a\0b", 3)), "a b");
}

// A name as a message shows it: UTF-8 as it stands, what would act on the
// terminal or is no UTF-8 as escapes.
TEST(CommandLineMessage, NamesAreShownWithEscapes) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"caf\xc3\xa9 \xe6\x97\xa5.bin", "caf\xc3\xa9 \xe6\x97\xa5.bin"},
        {"a\tb\x7f", "a\\x09b\\x7f"},
        {"\xc2\x85\xc2\xa0", "\\xc2\\x85\xc2\xa0"},    // NEL is a C1 control, NBSP is not
        {"\xc0\xaf", "\\xc0\\xaf"},                    // an overlong "/"
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},           // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // beyond U+10FFFF
        {"\xe6\x97", "\\xe6\\x97"},                    // cut short
        {"C:\\LIB\\X.BIN", "C:\\LIB\\X.BIN"},
        // Unicode's format characters and the line and paragraph separators.
        {"a\xe2\x80\xae"
         "b",
         "a\\u{202e}b"},                                       // right-to-left override
        {"\xe2\x80\xa8\xe2\x80\xa9", "\\u{2028}\\u{2029}"},    // line, paragraph separator
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\u{2066}x\\u{2069}"},  // an isolate and its end
        {"\xe2\x80\x8b\xef\xbb\xbf\xc2\xad", "\\u{200b}\\u{feff}\\u{ad}"},  // invisible
        {"\xf3\xa0\x80\x81", "\\u{e0001}"},                                 // a language tag
        {"\xe2\x80\xa7\xe2\x80\xaf", "\xe2\x80\xa7\xe2\x80\xaf"},           // next to them, shown
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(platform::ShownName(name), shown) << shown;
}

}  // namespace
