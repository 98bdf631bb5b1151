// SPDX-License-Identifier: MIT
// --check and --list, on real files: what they print, their exit status, and
// that neither writes or touches any file.

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/tests/command_line_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;

using Check = CommandLineTest;
using List = CommandLineTest;

// A module up to date passes silently; one that differs in a byte, that
// another option or load name would give, or that is missing, fails with
// one line; none of them is written, nor anything else.
TEST_F(Check, ComparesTheModuleThatWouldBeWrittenAndWritesNothing) {
    const std::vector<std::string> names{"clock.bin", "clock.cpy", "CLKLINK.QRN"};
    ASSERT_EQ(run(names).status, 0);
    const fs::path deep = dir_.path() / std::string(70, 'd');
    fs::create_directories(deep);
    fs::copy_file(path("clock.bin"), deep / "clock.bin");
    ASSERT_EQ(run({"--no-swap", "--load-name", "c:\\libs\\clock.bin", (deep / "clock.bin").string(),
                   "clock.cpy", "CLOCKLNK.QRN"})
                  .status,
              0);
    std::string changed = ReadFile(path("CLKLINK.QRN"));
    changed[changed.size() - 3] ^= 1;
    WriteFile(path("CHANGED.QRN"), changed);
    WriteFile(path("LF.QRN"), "\tMEMBER('?')\n");

    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const std::string deep_binary = (deep / "clock.bin").string();
    const std::vector<Case> cases{
        {{"--check", "clock.bin", "clock.cpy", "CLKLINK.QRN"}, 0, ""},
        {{"clock.bin", "clock.cpy", "CLKLINK.QRN", "--check"}, 0, ""},
        {{"--check", "-v", "clock.bin", "clock.cpy", "CLKLINK.QRN"},
         0,
         Lines(ClockProgressLines())},
        {{"--check", "--no-swap", "--load-name", "c:\\libs\\clock.bin", deep_binary, "clock.cpy",
          "CLOCKLNK.QRN"},
         0,
         ""},
        {{"--check", "--no-swap", "clock.bin", "clock.cpy", "CLKLINK.QRN"},
         1,
         "xpklink: CLKLINK.QRN is out of date (line 24 differs)\n"},
        {{"--check", "--load-name", "CLOCK.BIN", "clock.bin", "clock.cpy", "CLKLINK.QRN"},
         1,
         "xpklink: CLKLINK.QRN is out of date (line 22 differs)\n"},
        {{"--check", "--load-name", "c:\\libs\\clock.bin", deep_binary, "clock.cpy",
          "CLOCKLNK.QRN"},
         1,
         "xpklink: CLOCKLNK.QRN is out of date (line 24 differs)\n"},
        {{"--check", "clock.bin", "clock.cpy", "CHANGED.QRN"},
         1,
         "xpklink: CHANGED.QRN is out of date (line 3 differs)\n"},
        {{"--check", "clock.bin", "clock.cpy", "LF.QRN"},
         1,
         "xpklink: LF.QRN is out of date (line 1 differs)\n"},
        {{"--check", "clock.bin", "clock.cpy", "NEW.QRN"}, 1, "xpklink: NEW.QRN does not exist\n"},
        {{"--check", "clock.bin", "clock.cpy", "nodir/NEW.QRN"},
         1,
         "xpklink: nodir/NEW.QRN does not exist\n"},
        // DOS-style, found without regard to case, as the generation would
        // write it.
        {{"--check", "CLOCK.BIN", "CLOCK.CPY", "C:clklink.qrn"},
         1,
         "xpklink: C:clklink.qrn is out of date (line 22 differs)\n"},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(Snapshot(dir_.path()), before);
    }
}

// The first line that differs, counted as an editor counts lines: a line
// changed, a module cut short (at a line's end: the line after its last), one
// longer than the new module, other line ends.
TEST_F(Check, NamesTheFirstLineThatDiffers) {
    const std::string module = ExpectedClockModule();
    const auto lines = [&](std::size_t count) {
        std::size_t end = 0;
        for (std::size_t i = 0; i < count; ++i)
            end = module.find("\r\n", end) + 2;
        return module.substr(0, end);
    };
    // The module's line count, and the module with another last line.
    const int count = static_cast<int>(std::count(module.begin(), module.end(), '\n'));
    const std::string last_cut =
        lines(static_cast<std::size_t>(count) - 1) + "\t\tRETURN(BINSREAL(ROUTINEID))";
    std::string line_12 = module;
    line_12.replace(line_12.find("'XPKLINK'"), 9, "'XPKLINX'");
    std::string lf_ends;
    for (const char c : module) {
        if (c != '\r')
            lf_ends += c;
    }
    struct Case {
        std::string bytes;
        int line;
    };
    const std::vector<Case> cases{
        {line_12, 12},
        {lines(20), 21},
        {lines(9) + "\t\t!*** Begin", 10},
        {"", 1},
        {last_cut, count},
        {module + "\r\n", count + 1},
        {module + "\tRETURN\r\n", count + 1},
        {lf_ends, 1},
        {lines(30) + "\t\tRETURN\n" + module.substr(lines(31).size()), 31},
    };
    for (const Case& c : cases) {
        WriteFile(path("CLKLINK.QRN"), c.bytes);
        const auto before = Snapshot(dir_.path());
        const RunResult r = run({"--check", "clock.bin", "clock.cpy", "CLKLINK.QRN"});
        EXPECT_EQ(r.status, 1) << c.line;
        EXPECT_EQ(r.out, "") << c.line;
        EXPECT_EQ(r.err, "xpklink: CLKLINK.QRN is out of date (line " + std::to_string(c.line) +
                             " differs)\n");
        EXPECT_EQ(Snapshot(dir_.path()), before) << c.line;
    }
}

// A module on disk however large is read no further than the new module's
// size and one byte: a 20 GB sparse file is out of date at once, at its
// first line, within an address space that would not hold a thousandth of
// it.
TEST_F(Check, AHugeModuleIsReadOnlyAsFarAsItCanDiffer) {
#ifdef XPK_SANITIZED
    GTEST_SKIP() << "the sanitizers' run-time reserves more address space than the limit";
#endif
    // Apart from the test's directory, whose snapshot reads every file.
    const TempDir apart;
    const fs::path huge = apart.path() / "HUGE.QRN";
    WriteFile(huge, "");
    std::error_code error;
    fs::resize_file(huge, std::uintmax_t{20} << 30, error);
    if (error)
        GTEST_SKIP() << "no sparse file of 20 GB here: " << error.message();
    const auto before = Snapshot(dir_.path());
    const RunResult r =
        run({"--check", "clock.bin", "clock.cpy", huge.string()}, {.address_space = 64 << 20});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "xpklink: " + huge.string() + " is out of date (line 1 differs)\n");
    EXPECT_EQ(apart.names(), std::vector<std::string>{"HUGE.QRN"});  // nothing beside it
    EXPECT_EQ(fs::file_size(huge), std::uintmax_t{20} << 30);
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// Whatever stops a generation stops the check, with the same message; a
// module that cannot be read is a failure too, not "out of date". Each
// exits 2, as diff and cmp do when they cannot compare, so that a script
// tells "regenerate" from "broken".
TEST_F(Check, FailuresAsTheGenerationWouldMeetThem) {
    WriteFile(path("typeless.cpy"), "\r\nFUNC(DAYNUM),INTEGER\r\n");
    WriteFile(path("OLD.QRN"), "old module\r\n");
    fs::create_directory(path("adir"));
    struct Case {
        std::vector<std::string> names;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"nothere.bin", "clock.cpy", "OLD.QRN"},
         "Could Not Open nothere.bin For Reading (" + std::string(std::strerror(ENOENT)) + ")"},
        {{"clock.bin", "typeless.cpy", "OLD.QRN"},
         "typeless.cpy:2: Function DAYNUM Has Invalid Return Type In typeless.cpy"},
        {{"clock.bin", "clock.cpy", "CLOCK.CPY"}, "CLOCK.CPY Is One Of The Input Files"},
        {{"clock.bin", "clock.cpy", "adir"},
         "Could Not Open adir For Reading (" + std::string(std::strerror(EISDIR)) + ")"},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        std::vector<std::string> args{"--check"};
        args.insert(args.end(), c.names.begin(), c.names.end());
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 2) << c.message;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "xpklink: " + c.message + "\n");
        EXPECT_EQ(Snapshot(dir_.path()), before);
    }
}

// The global map's lines of a module, without their indent and ",C".
std::string GlobalMap(const std::string& module, std::size_t routines) {
    std::string lines;
    std::size_t start = 0;
    for (std::size_t line = 0; line < 4 + routines; ++line) {
        const std::size_t end = module.find("\r\n", start);
        if (line >= 4)
            lines += module.substr(start + 2, end - start - 4) + "\n";
        start = end + 2;
    }
    return lines;
}

TEST_F(List, TheRoutineTableAsTheGlobalMapDeclaresIt) {
    const auto before = Snapshot(dir_.path());
    const RunResult r = run({"--list", "clock.bin", "clock.cpy"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, ClockListing());
    // Without the prototype file no return type is looked up.
    const RunResult bare = run({"clock.bin", "--list"});
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out, ClockListingWithoutPrototypes());
    // -v adds the progress lines on standard error.
    const RunResult verbose = run({"-v", "--list", "clock.bin"});
    EXPECT_EQ(verbose.out, bare.out);
    EXPECT_EQ(verbose.err, Lines(ClockProgressLines()));
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// Every parameter type byte, every return type, many parameters and a
// negative count list as the module declares them.
TEST_F(List, EqualsTheModulesGlobalMap) {
    std::vector<std::uint8_t> all_types;
    for (int b = 0; b < 30; ++b)
        all_types.push_back(static_cast<std::uint8_t>(b < 6 ? b : 250 + b % 6));
    WriteFile(path("all.bin"), BuildXpk({{"S", true, {String}},
                                         {"W", true, {Short, Long}},
                                         {"L", true, {}},
                                         {"R", true, {Real}},
                                         {"P", false, all_types},
                                         {"Q", false, {}}}));
    WriteFile(path("all.cpy"), "FUNC(S),STRING FUNC(W),WORD FUNC(L),LONG FUNC(R),REAL\r\n");
    ASSERT_EQ(run({"all.bin", "all.cpy", "ALL.QRN"}).status, 0);
    const RunResult r = run({"--list", "all.bin", "all.cpy"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GlobalMap(ReadFile(path("ALL.QRN")), 6));
}

TEST_F(List, FailuresOfTheBinaryOrThePrototypeFile) {
    WriteFile(path("bad.bin"), "XYZ" + ClockBinary().substr(3));
    WriteFile(path("typeless.cpy"), "FUNC(DAYNUM),LONG\nFUNC(TICKS),\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"--list", "nothere.bin"},
         "Could Not Open nothere.bin For Reading (" + std::string(std::strerror(ENOENT)) + ")"},
        {{"--list", "clock.bin", "nothere.cpy"},
         "Could Not Open nothere.cpy For Reading (" + std::string(std::strerror(ENOENT)) + ")"},
        {{"--list", "bad.bin"}, "Invalid XPK Signature: bad.bin is not a XPK"},
        {{"--list", "clock.bin", "typeless.cpy"},
         "typeless.cpy:2: Function TICKS Has Invalid Return Type In typeless.cpy"},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "xpklink: " + c.message + "\n");
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

}  // namespace
