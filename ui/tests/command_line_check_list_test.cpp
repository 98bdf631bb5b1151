// SPDX-License-Identifier: MIT
// --check and --list, on real files: what they print, their exit status, and
// that neither writes or touches any file.

#include <gtest/gtest.h>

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
         "xpklink: CLKLINK.QRN is out of date\n"},
        {{"--check", "--load-name", "CLOCK.BIN", "clock.bin", "clock.cpy", "CLKLINK.QRN"},
         1,
         "xpklink: CLKLINK.QRN is out of date\n"},
        {{"--check", "--load-name", "c:\\libs\\clock.bin", deep_binary, "clock.cpy",
          "CLOCKLNK.QRN"},
         1,
         "xpklink: CLOCKLNK.QRN is out of date\n"},
        {{"--check", "clock.bin", "clock.cpy", "CHANGED.QRN"},
         1,
         "xpklink: CHANGED.QRN is out of date\n"},
        {{"--check", "clock.bin", "clock.cpy", "LF.QRN"}, 1, "xpklink: LF.QRN is out of date\n"},
        {{"--check", "clock.bin", "clock.cpy", "NEW.QRN"}, 1, "xpklink: NEW.QRN does not exist\n"},
        {{"--check", "clock.bin", "clock.cpy", "nodir/NEW.QRN"},
         1,
         "xpklink: nodir/NEW.QRN does not exist\n"},
        // DOS-style, found without regard to case, as the generation would
        // write it.
        {{"--check", "CLOCK.BIN", "CLOCK.CPY", "C:clklink.qrn"},
         1,
         "xpklink: C:clklink.qrn is out of date\n"},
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

// Whatever stops a generation stops the check, with the same message; a
// module that cannot be read is a failure too, not "out of date".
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
        EXPECT_EQ(r.status, 1) << c.message;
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
    EXPECT_EQ(r.out, "SETALARM(SHORT,*STRING)\nDAYNUM(*STRING),LONG\nTICKS(),SREAL\n");
    // Without the prototype file no return type is looked up.
    const RunResult bare = run({"clock.bin", "--list"});
    EXPECT_EQ(bare.status, 0) << bare.err;
    EXPECT_EQ(bare.out, "SETALARM(SHORT,*STRING)\nDAYNUM(*STRING),?\nTICKS(),?\n");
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

    if (fs::exists("/dev/full")) {
        const RunResult full = run({"--list", "clock.bin"}, {.out_path = "/dev/full"});
        EXPECT_EQ(full.status, 1);
        EXPECT_EQ(full.err, "xpklink: cannot write the standard output: " +
                                std::string(std::strerror(ENOSPC)) + "\n");
    }
}

}  // namespace
