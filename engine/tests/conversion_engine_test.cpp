// SPDX-License-Identifier: MIT
// The whole generation through generateInterfaceSource, on real files in a
// temporary directory that is the current directory while a test runs.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "engine/tests/recording_channel.hpp"
#include "platform/core/exit_cleanup.hpp"
#include "platform/files/host_path.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/conversion/clock_example.hpp"
#include "tests/support/conversion/xpk_builder.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unnamed_files.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define XPK_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XPK_TEST_UNDER_ASAN 1
#endif
#endif
#ifndef XPK_TEST_UNDER_ASAN
#define XPK_TEST_UNDER_ASAN 0
#endif

namespace engine {
namespace {

using namespace test_support;
using testing::RecordingChannel;
using Lines = std::vector<std::string>;

const std::string kClockBinary = ClockBinary();
const std::string kClockPrototypes = ClockPrototypes();
const Lines kClockLines = ClockProgressLines();
const std::string kOldModule = "old module\r\n";

// The lines of a text, each without its line end.
Lines ListedLines(const std::string& text) {
    Lines lines;
    for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos;
         from = end + 1)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

// The golden clock module's line that holds the prototype, line end and
// all, with another prototype in its place.
std::string GoldenLineWith(const std::string& prototype, const std::string& replacement) {
    const std::string golden = ClockGoldenModule();
    const std::size_t at = golden.find(prototype);
    if (at == std::string::npos)
        throw std::runtime_error("the golden module has no " + prototype);
    const std::size_t begin = golden.rfind('\n', at) + 1;
    std::string line = golden.substr(begin, golden.find('\n', at) + 1 - begin);
    return line.replace(at - begin, prototype.size(), replacement);
}

class DriverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::getcwd(previous_dir_, sizeof previous_dir_), previous_dir_);
        ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
        WriteFile("clock.bin", kClockBinary);
        WriteFile("clock.cpy", kClockPrototypes);
    }
    void TearDown() override { ASSERT_EQ(::chdir(previous_dir_), 0); }

    void generate(std::string binary, std::string prototype, std::string source,
                  std::uint8_t swap = 1) {
        engine_.generateInterfaceSource(
            {std::move(binary), std::move(prototype), std::move(source), swap});
    }

    // Every name in the directory: a temporary file left behind shows here.
    Lines names(const std::string& sub = ".") const { return NamesIn(sub); }

    TempDir dir_;
    char previous_dir_[4096];
    RecordingChannel user_;
    ConversionEngine engine_{user_};
};

TEST_F(DriverTest, WritesTheModule) {
    std::filesystem::create_directory("libs");
    std::filesystem::create_directory("APP");
    std::filesystem::rename("clock.bin", "libs/clock.bin");
    generate("c:libs\\clock.bin", "clock.cpy", "C:APP\\CLOCKLNK.QRN");

    EXPECT_EQ(user_.lines, kClockLines);
    EXPECT_TRUE(user_.messages.empty());
    const std::string expected = ClockModule("c:libs\\clock.bin", "CLOCKLNK");
    EXPECT_TRUE(ReadFile("APP/CLOCKLNK.QRN") == expected) << ReadFile("APP/CLOCKLNK.QRN");
    EXPECT_EQ(names("APP"), Lines{"CLOCKLNK.QRN"});
}

TEST_F(DriverTest, OpenFailures) {
    struct Case {
        const char* binary;
        const char* prototype;
        const char* source;
        const char* message;
    };
    std::filesystem::create_directory("adir");
    const std::vector<Case> cases{
        {"missing.bin", "clock.cpy", "out.qrn", "Could Not Open missing.bin For Reading"},
        {"", "clock.cpy", "out.qrn", "Could Not Open  For Reading"},
        {"clock.bin", "missing.cpy", "out.qrn", "Could Not Open missing.cpy For Reading"},
        {"adir", "clock.cpy", "out.qrn", "Could Not Open adir For Reading"},
        {"clock.bin", "ADIR", "out.qrn", "Could Not Open ADIR For Reading"},
        {"clock.bin", "clock.cpy", "nodir\\out.qrn", "Could Not Open nodir\\out.qrn For Writing"},
        {"clock.bin", "clock.cpy", "", "Could Not Open  For Writing"},
        {"clock.bin", "clock.cpy", "adir", "Could Not Open adir For Writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        user_.messages.clear();
        generate(c.binary, c.prototype, c.source);
        EXPECT_EQ(user_.messages, Lines{c.message});
        EXPECT_TRUE(user_.lines.empty());
        EXPECT_EQ(names(), (Lines{"adir", "clock.bin", "clock.cpy"}));
        EXPECT_TRUE(names("adir").empty());
    }
}

// A blank field reaches the engine as an empty name, which no file has.
TEST_F(DriverTest, EmptyNamesAreNamesOfNoFile) {
    engine_.generateInterfaceSource({"", "", "", 0});
    EXPECT_EQ(user_.messages, Lines{"Could Not Open  For Reading"});
    EXPECT_TRUE(user_.lines.empty());
}

TEST_F(DriverTest, FailedPhasesLeaveTheOldModule) {
    struct Case {
        const char* label;
        std::string binary;
        std::string prototype;
        Lines messages;
    };
    const std::vector<Case> cases{
        {"bad signature",
         XpkBuilder(0, "ZIP").bytes(),
         kClockPrototypes,
         {"Invalid XPK Signature: bad.bin is not a XPK"}},
        {"short table",
         XpkBuilder(2).routine("ONE", 0, 0).bytes(),
         kClockPrototypes,
         {"Could Not Read Routine Descriptor in bad.bin"}},
        {"undeclared function",
         kClockBinary,
         "FUNC(DAYNUM),LONG\r\n",
         {"bad.cpy Does Not Declare Function TICKS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WriteFile("bad.bin", c.binary);
        WriteFile("bad.cpy", c.prototype);
        WriteFile("out.qrn", kOldModule);
        ::chmod("out.qrn", 0640);
        user_.messages.clear();
        generate("bad.bin", "bad.cpy", "OUT.QRN");
        EXPECT_EQ(user_.messages, c.messages);
        EXPECT_EQ(ReadFile("out.qrn"), kOldModule);

        // Without an old module none is created.
        std::filesystem::remove("out.qrn");
        user_.messages.clear();
        generate("bad.bin", "bad.cpy", "out.qrn");
        EXPECT_EQ(user_.messages, c.messages);
        EXPECT_EQ(names(), (Lines{"bad.bin", "bad.cpy", "clock.bin", "clock.cpy"}));
    }
}

TEST_F(DriverTest, HaltDuringAGenerationLeavesNoTrace) {
    WriteFile("out.qrn", kOldModule);
    WriteFile("short.bin", XpkBuilder(2).routine("ONE", 1, 0).bytes());
    user_.halt = true;
    EXPECT_THROW(generate("short.bin", "clock.cpy", "out.qrn"), platform::ProgramExit);
    EXPECT_EQ(user_.lines.size(), 3u);
    EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    EXPECT_THROW(generate("clock.bin", "none.cpy", "out.qrn"), platform::ProgramExit);
    EXPECT_THROW(generate("clock.bin", "short.bin", "new.qrn"), platform::ProgramExit);
    EXPECT_EQ(user_.messages.back(), "short.bin Does Not Declare Function DAYNUM");
    EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn", "short.bin"}));

    // A progress line that ends the program is as safe as the halt window.
    class ThrowingChannel final : public UserChannel {
      public:
        void addProgressLine(const char*, std::size_t) override { throw platform::ProgramExit{3}; }
        void showHaltWindow(const char*, std::size_t) override {}
    } thrower;
    ConversionEngine other(thrower);
    EXPECT_THROW(other.generateInterfaceSource({"clock.bin", "clock.cpy", "out.qrn", 1}),
                 platform::ProgramExit);
    EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn", "short.bin"}));
}

// While the module is being made nothing stands beside it: the new module
// has no name until it is complete.
TEST_F(DriverTest, NothingStandsBesideTheModuleWhileItIsMade) {
    std::filesystem::create_directory("out");
    if (!UnnamedFilesWork("out"))
        GTEST_SKIP() << "this file system makes no files without a name (O_TMPFILE)";
    class Probe final : public UserChannel {
      public:
        void addProgressLine(const char*, std::size_t) override { seen.push_back(NamesIn("out")); }
        void showHaltWindow(const char* text, std::size_t length) override {
            messages.emplace_back(text, length);
        }
        std::vector<Lines> seen;
        Lines messages;
    } probe;
    WriteFile("out/m.qrn", kOldModule);
    ConversionEngine engine(probe);
    engine.generateInterfaceSource({"clock.bin", "clock.cpy", "out/m.qrn", 1});
    EXPECT_TRUE(probe.messages.empty());
    EXPECT_EQ(probe.seen, std::vector<Lines>(kClockLines.size(), Lines{"m.qrn"}));
    EXPECT_TRUE(ReadFile("out/m.qrn") == ClockModule("clock.bin", "M"));
    EXPECT_EQ(names("out"), Lines{"m.qrn"});
}

// Not even a generation killed on its way leaves a file behind.
TEST_F(DriverTest, AKilledGenerationLeavesNoFile) {
    if (!UnnamedFilesWork("."))
        GTEST_SKIP() << "this file system makes no files without a name (O_TMPFILE)";
    WriteFile("out.qrn", kOldModule);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ChildProcess child(
        [&] {
            ::close(ready[0]);
            // Tells the test that the generation is under way, and waits there.
            class Stopping final : public UserChannel {
              public:
                explicit Stopping(int fd) : fd_(fd) {}
                void addProgressLine(const char*, std::size_t) override {
                    if (::write(fd_, "x", 1) != 1)
                        ::_exit(12);
                    for (;;)
                        ::pause();
                }
                void showHaltWindow(const char*, std::size_t) override { ::_exit(11); }

              private:
                int fd_;
            } stopping(ready[1]);
            ConversionEngine engine(stopping);
            engine.generateInterfaceSource({"clock.bin", "clock.cpy", "out.qrn", 1});
            return 13;
        },
        {.alarm_seconds = 10});  // should the test not kill it
    ASSERT_TRUE(child.started());
    ::close(ready[1]);
    char byte = 0;
    EXPECT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ASSERT_TRUE(child.kill(SIGKILL));
    EXPECT_EQ(child.wait(), ChildEnd::killedBy(SIGKILL));
    EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn"}));
}

// A prototype text larger than the memory the program may take: the one
// message, then the program ends; the old module stays.
TEST_F(DriverTest, NoMemoryForThePrototypeTextEndsTheProgram) {
#if XPK_TEST_UNDER_ASAN
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    const std::string status = ReadFile("/proc/self/status");
    const std::size_t at = status.find("VmSize:");
    if (at == std::string::npos)
        GTEST_SKIP() << "no VmSize in /proc/self/status";
    const rlim_t in_use = std::stoull(status.substr(at + 7)) * 1024;
    WriteFile("out.qrn", kOldModule);
    WriteFile("huge.cpy", std::string(std::size_t{64} << 20, ' ') + kClockPrototypes);
    const ChildEnd end = RunInChild(
        [] {
            RecordingChannel user;
            ConversionEngine engine(user);
            try {
                engine.generateInterfaceSource({"clock.bin", "huge.cpy", "out.qrn", 1});
            } catch (const platform::ProgramExit& exit) {
                return exit.code == 0 && user.messages == Lines{"Insufficient Memory"} ? 0 : 11;
            }
            return 12;  // the generation returned
        },
        {.address_space = in_use + (16 << 20)});
    EXPECT_EQ(end, ChildEnd::exitedWith(0)) << "11: another message, 12: no end";
    EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "huge.cpy", "out.qrn"}));
}

// Beyond the file-size limit, with SIGXFSZ ignored as the program does, the
// write fails and says so; the old module stays byte for byte, a new one is
// not made, and nothing stands beside them. Where the file system offers it
// this is the temporary file without a name; the named one is tried in
// platform/files/tests/file_replacement_test.cpp.
TEST_F(DriverTest, WriteFailureKeepsTheOldModule) {
    WriteFile("out.qrn", kOldModule);
    for (const char* source : {"out.qrn", "new.qrn"}) {
        SCOPED_TRACE(source);
        const ChildEnd end = RunInChild(
            [source] {
                RecordingChannel user;
                ConversionEngine engine(user);
                const std::optional<Failure> failure =
                    engine.generateInterfaceSource({"clock.bin", "clock.cpy", source, 1});
                if (user.messages != Lines{std::string("Could Not Write ") + source})
                    return 11;
                if (!failure || failure->system_error != EFBIG)
                    return 13;
                if (user.lines.size() != kClockLines.size())
                    return 12;
                return 0;
            },
            // A quarter of the module's size: only part of it can be written.
            {.file_size = test_support::ClockGoldenModule().size() / 4});
        EXPECT_EQ(end, ChildEnd::exitedWith(0));
        EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
        EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn"}));
    }
}

TEST_F(DriverTest, ShorterNamesTheSecondTime) {
    const std::string long_bin = "a_rather_long_binary_name_for_the_clock_module.bin";
    const std::string long_cpy = "a_rather_long_prototype_file_name_for_clocks.cpy";
    const std::string long_qrn = "a_rather_long_interface_source_module_name.qrn";
    std::filesystem::copy_file("clock.bin", long_bin);
    std::filesystem::copy_file("clock.cpy", long_cpy);
    generate(long_bin, long_cpy, long_qrn);
    ASSERT_TRUE(user_.messages.empty());
    EXPECT_NE(ReadFile(long_qrn).find("BININIT(1,'" + long_bin + "')"), std::string::npos);

    generate("clock.bin", "clock.cpy", "c.qrn", 0);
    ASSERT_TRUE(user_.messages.empty());
    const std::string module = ReadFile("c.qrn");
    EXPECT_NE(module.find("\tMODULE('C')\r\n"), std::string::npos);
    EXPECT_NE(
        module.find("\r\nINIT_clock\tPROCEDURE\r\n\tCODE\r\n\tBINID = BININIT(0,'clock.bin')\r\n"),
        std::string::npos);
    EXPECT_EQ(user_.lines.size(), 2 * kClockLines.size());

    // A name longer than the form's fields (a host path from the command
    // line) is held whole.
    const std::string too_long(70, 'z');
    generate(too_long, "clock.cpy", "c.qrn");
    EXPECT_EQ(user_.messages, Lines{"Could Not Open " + too_long + " For Reading"});
}

// The module carries the load name where it would carry the binary's name,
// and is then the module written for a binary of that name; messages still
// name the binary as given.
TEST_F(DriverTest, TheLoadNameIsTheNameTheModuleCarries) {
    const std::string deep = std::string(80, 'd') + "/" + std::string(80, 'e');
    std::filesystem::create_directories(deep);
    std::filesystem::rename("clock.bin", deep + "/clock.bin");
    const std::string binary = deep + "/clock.bin";
    const std::string load_name = "c:\\libs\\clock.bin";
    engine_.generateInterfaceSource({binary, "clock.cpy", deep + "/CLOCKLNK.QRN", 1, load_name});
    EXPECT_TRUE(user_.messages.empty()) << user_.messages.front();
    EXPECT_TRUE(ReadFile(deep + "/CLOCKLNK.QRN") == ClockGoldenModule());

    // Messages name the binary by the name it was read by.
    engine_.generateInterfaceSource({"gone.bin", "clock.cpy", "x.qrn", 1, load_name});
    EXPECT_EQ(user_.messages.back(), "Could Not Open gone.bin For Reading");
    // Without a load name the binary's name is carried.
    user_.messages.clear();
    WriteFile("clock.bin", kClockBinary);
    engine_.generateInterfaceSource({"clock.bin", "clock.cpy", "x.qrn"});
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_TRUE(ReadFile("x.qrn") == ClockModule("clock.bin", "X"));
}

// The binary's base name goes into the INIT_ procedure's name: one holding a
// blank, a control character or one of ' " ( ) , ! is refused before any
// file is opened, whether it is the binary's own name or the load name; the
// same characters elsewhere in the name, or beyond the base name's 8, are
// the name's own business.
TEST_F(DriverTest, BinaryNamesThatBreakTheModuleAreRefused) {
    std::filesystem::create_directory("a b");
    std::filesystem::create_directory("it's");
    const Lines refused_files{"X'.BIN", "A!.BIN",  "A B.BIN",  "Q\".BIN",   "F(.BIN",
                              "F).BIN", "A,B.BIN", "T\tB.BIN", "E\x1b.BIN", "D\x7f"};
    for (const std::string& name : refused_files)
        WriteFile(name, kClockBinary);
    const Lines accepted_files{"a b/clock.bin", "it's/clock.bin", "clock.b'n", "ABCDEFGH!.BIN"};
    for (const std::string& name : accepted_files)
        WriteFile(name, kClockBinary);
    WriteFile("out.qrn", kOldModule);
    const Lines before = names();

    struct Case {
        std::string binary;
        std::string load_name;  // empty: the binary's own
        std::string shown;
    };
    std::vector<Case> cases;
    for (const std::string& name : refused_files)
        cases.push_back({name, "", name});
    cases.push_back({"clock.bin", "A B'C!D(E),F.BIN", "A B'C!D(E),F.BIN"});
    cases.push_back({"C:\\LIB\\NOT HERE.BIN", "", "C:\\LIB\\NOT HERE.BIN"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.binary + " / " + c.load_name);
        user_.messages.clear();
        const std::string message = "XPK Binary File Name:(" + c.shown + ") Is Not Valid";
        const ConversionRequest request{c.binary, "clock.cpy", "out.qrn", 1, c.load_name};
        const std::optional<Failure> failure = engine_.generateInterfaceSource(request);
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->text().view(), message);
        EXPECT_EQ(user_.messages, Lines{message});
        EXPECT_TRUE(user_.lines.empty());
        EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
        EXPECT_EQ(names(), before);
        // --check's module is refused the same way.
        const Result<std::string> built = engine_.buildModule(request);
        ASSERT_FALSE(built.ok());
        EXPECT_EQ(built.failure().text().view(), message);
    }

    for (const std::string& name : accepted_files) {
        SCOPED_TRACE(name);
        user_.messages.clear();
        EXPECT_FALSE(engine_.generateInterfaceSource({name, "clock.cpy", "out.qrn", 1}));
        EXPECT_TRUE(user_.messages.empty());
    }
}

// Names of the full 64 characters stand whole in every message that holds
// them.
TEST_F(DriverTest, FullLengthNamesInEveryMessage) {
    const std::string bin = std::string(60, 'b') + ".BIN";
    const std::string cpy = std::string(60, 'p') + ".CPY";
    const std::string qrn = std::string(60, 's') + ".QRN";
    const std::string no_dir = "nodir/" + std::string(54, 's') + ".QRN";
    ASSERT_EQ(bin.size(), 64u);
    ASSERT_EQ(no_dir.size(), 64u);
    const std::string twelve = "TWELVECHARSX";
    struct Case {
        const char* label;
        std::string binary;
        std::string prototype;
        std::string source;
        std::string message;
    };
    const std::vector<Case> cases{
        {"binary missing", "", "", qrn, "Could Not Open " + bin + " For Reading"},
        {"prototype missing", kClockBinary, "", qrn, "Could Not Open " + cpy + " For Reading"},
        {"output directory missing", kClockBinary, kClockPrototypes, no_dir,
         "Could Not Open " + no_dir + " For Writing"},
        {"short header", "BIO", kClockPrototypes, qrn, "Could Not Read " + bin},
        {"signature", XpkBuilder(0, "BIN").bytes(), kClockPrototypes, qrn,
         "Invalid XPK Signature: " + bin + " is not a XPK"},
        {"descriptor", XpkBuilder(1).bytes(), kClockPrototypes, qrn,
         "Could Not Read Routine Descriptor in " + bin},
        {"parameter", XpkBuilder(1).routine(twelve, 1, 1).bytes(), kClockPrototypes, qrn,
         "Could Not Read Parameter Descriptor in " + bin},
        {"too many parameters", XpkBuilder(1).routine(twelve, 1, 65).bytes(), kClockPrototypes, qrn,
         "Too Many Parameter In Procedure Definition " + twelve},
        {"control character", XpkBuilder(1).routine("TWELVE\tCHARS", 1, 0).bytes(),
         kClockPrototypes, qrn, "Invalid Routine Name In " + bin},
        {"not declared", XpkBuilder(1).routine(twelve, 1, 0).bytes(), kClockPrototypes, qrn,
         cpy + " Does Not Declare Function " + twelve},
        {"syntax", XpkBuilder(1).routine(twelve, 1, 0).bytes(), "FUNC(" + twelve, qrn,
         "Function " + twelve + " Has Invalid Syntax In " + cpy},
        {"return type", XpkBuilder(1).routine(twelve, 1, 0).bytes(), "FUNC(" + twelve + ")", qrn,
         "Function " + twelve + " Has Invalid Return Type In " + cpy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(bin);
        std::filesystem::remove(cpy);
        if (!c.binary.empty())
            WriteFile(bin, c.binary);
        if (!c.prototype.empty())
            WriteFile(cpy, c.prototype);
        user_.messages.clear();
        generate(bin, cpy, c.source);
        EXPECT_EQ(user_.messages, Lines{c.message});
        EXPECT_FALSE(std::filesystem::exists(qrn));
    }
    // And the module itself carries them whole where it names the files.
    WriteFile(bin, kClockBinary);
    WriteFile(cpy, kClockPrototypes);
    user_.messages.clear();
    generate(bin, cpy, qrn);
    ASSERT_TRUE(user_.messages.empty());
    const std::string module = ReadFile(qrn);
    EXPECT_NE(module.find("\tBINID = BININIT(1,'" + bin + "')\r\n"), std::string::npos);
    EXPECT_NE(module.find("\tMODULE('SSSSSSSS')\r\n"), std::string::npos);
}

// Every generation starts its tables afresh: what a failed reader or a failed
// parser left behind never reaches a later module.
TEST_F(DriverTest, TablesStartAfreshEachGeneration) {
    WriteFile("two.bin",
              XpkBuilder(2).routine("OLDONE", 0, 0).routine("OLDTWO", 0, 1).parameter(3).bytes());
    WriteFile("cut.bin", XpkBuilder(2).routine("CUTONE", 0, 0).bytes());
    WriteFile("undeclared.bin",
              XpkBuilder(2).routine("LEFTPROC", 0, 0).routine("NOFUNC", 1, 0).bytes());
    // One routine, then bytes that are never read.
    WriteFile("one.bin", XpkBuilder(1).routine("ONLY", 1, 0).raw("\xff\xfe trailing").bytes());
    WriteFile("only.cpy", "FUNC(ONLY),WORD\r\n");

    generate("two.bin", "clock.cpy", "first.qrn");
    generate("cut.bin", "clock.cpy", "out.qrn");         // reader fails after CUTONE
    generate("undeclared.bin", "clock.cpy", "out.qrn");  // parser fails after LEFTPROC
    EXPECT_EQ(user_.messages, (Lines{"Could Not Read Routine Descriptor in cut.bin",
                                     "clock.cpy Does Not Declare Function NOFUNC"}));
    user_.lines.clear();
    user_.messages.clear();
    generate("one.bin", "only.cpy", "out.qrn");
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_EQ(user_.lines, (Lines{"Number Of Routines     : 1", "Procedure Name         : ONLY",
                                  "Number Parameters      : 0"}));
    const std::string module = ReadFile("out.qrn");
    const std::string tail =
        "\r\nONLY\t\tFUNCTION\r\nROUTINEID\tSHORT\r\n\tCODE\r\n\tROUTINEID = BINID+1\r\n"
        "\tRETURN(BINSHORT(ROUTINEID))\r\n";
    ASSERT_GE(module.size(), tail.size());
    EXPECT_EQ(module.substr(module.size() - tail.size()), tail);
    EXPECT_NE(module.find("\tBINID = BININIT(1,'one.bin')\r\n" + tail), std::string::npos);
    EXPECT_NE(module.find("\tMODULE('OUT')\r\n\t\tINIT_ONE\r\n\t\tONLY(),SHORT,C\r\n\t.\r\n"),
              std::string::npos);
}

TEST_F(DriverTest, ApostrophesAreDoubledInLiterals) {
    // The binary's base name may hold none (INIT_ carries it), its folder may.
    std::filesystem::create_directory("it's");
    std::filesystem::copy_file("clock.bin", "it's/clock.bin");
    generate("it's/clock.bin", "clock.cpy", "o'k.qrn");
    ASSERT_TRUE(user_.messages.empty()) << user_.messages.front();
    const std::string module = ReadFile("o'k.qrn");
    EXPECT_NE(module.find("\tMODULE('O''K')\r\n"), std::string::npos);
    EXPECT_NE(module.find("\tBINID = BININIT(1,'it''s/clock.bin')\r\n"), std::string::npos);
}

// Every type byte of the binary reaches the module as the word of its type
// code, or as an empty place, and a function's return type as its wrapper's
// call; the progress list echoes the bytes as read.
TEST_F(DriverTest, TypeBytesReachTheModule) {
    XpkBuilder binary(2);
    binary.routine("TYPES", 0, 8);
    for (const int type : {0, 1, 2, 3, 4, 9, 254, 255})
        binary.parameter(static_cast<std::uint8_t>(type));
    binary.routine("REALS", 1, 1).parameter(4);
    WriteFile("types.bin", binary.bytes());
    WriteFile("types.cpy", "FUNC(REALS),REALLY\r\n");
    generate("types.bin", "types.cpy", "types.qrn");
    ASSERT_TRUE(user_.messages.empty());
    const Lines echoed(user_.lines.begin() + 3, user_.lines.begin() + 11);
    EXPECT_EQ(echoed, (Lines{"Parameter Type         : STRING", "Parameter Type         : SHORT",
                             "Parameter Type         : LONG", "Parameter Type         : SREAL",
                             "Parameter Type         : SREAL", "Parameter Type         : SREAL",
                             "Parameter Type         : SREAL", "Parameter Type         : SREAL"}));
    const std::string module = ReadFile("types.qrn");
    // The two global map lines as the clock module's first two stand, a
    // procedure and a function, with these routines' prototypes in them.
    const Lines listed = ListedLines(ClockListing());
    const std::string map_lines =
        GoldenLineWith(listed[0], "TYPES(*STRING,SHORT,LONG,SREAL,SREAL,,,)") +
        GoldenLineWith(listed[1], "REALS(SREAL),SREAL");
    EXPECT_NE(module.find(map_lines), std::string::npos) << map_lines << module;
    const std::string wrappers =
        "\r\nTYPES\t\tPROCEDURE(A,B,C,D,E,F,G,H)\r\nROUTINEID\tSHORT\r\n\tCODE\r\n"
        "\tROUTINEID = BINID+1\r\n\tBINPROC(ROUTINEID)\r\n\tRETURN\r\n"
        "\r\nREALS\t\tFUNCTION(A)\r\nROUTINEID\tSHORT\r\n\tCODE\r\n"
        "\tROUTINEID = BINID+2\r\n\tRETURN(BINSREAL(ROUTINEID))\r\n";
    ASSERT_GE(module.size(), wrappers.size());
    EXPECT_EQ(module.substr(module.size() - wrappers.size()), wrappers);
}

TEST_F(DriverTest, NamesAreLookedUpWithoutCase) {
    WriteFile("out.qrn", kOldModule);
    ::chmod("out.qrn", 0604);
    generate("CLOCK.BIN", "Clock.Cpy", "OUT.QRN");
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn"}));
    EXPECT_TRUE(ReadFile("out.qrn") == ClockModule("CLOCK.BIN", "OUT", "CLOCK"));
    struct stat st;
    ASSERT_EQ(::stat("out.qrn", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);

    // A new module gets the name as typed and the permissions fopen gives.
    const mode_t old_mask = ::umask(027);
    generate("clock.bin", "clock.cpy", "New.QRN");
    ::umask(old_mask);
    ASSERT_EQ(::stat("New.QRN", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A module that belongs to someone else stays theirs when it is replaced, so
// that its owner can still write it.
TEST_F(DriverTest, AReplacedModuleKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    WriteFile("out.qrn", kOldModule);
    ASSERT_EQ(::chown("out.qrn", 65534, 65534), 0);
    ASSERT_EQ(::chmod("out.qrn", 0664), 0);
    generate("clock.bin", "clock.cpy", "out.qrn");
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_TRUE(ReadFile("out.qrn") == ClockModule("clock.bin", "OUT"));
    struct stat st;
    ASSERT_EQ(::stat("out.qrn", &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST_F(DriverTest, ALinkedModuleIsReplacedBehindTheLink) {
    WriteFile("real.qrn", kOldModule);
    std::filesystem::create_symlink("real.qrn", "link.qrn");
    generate("clock.bin", "clock.cpy", "link.qrn");
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_TRUE(std::filesystem::is_symlink("link.qrn"));
    EXPECT_TRUE(ReadFile("real.qrn") == ClockModule("clock.bin", "LINK"));
}

// The module is written through links: the file at the end of the chain is
// replaced, or created when it does not exist yet, and every link stays.
// Relative targets are taken from the link's own directory.
TEST_F(DriverTest, ModulesAreWrittenThroughLinks) {
    std::filesystem::create_directory("links");
    std::filesystem::create_directory("sub");
    WriteFile("sub/chained.qrn", kOldModule);
    ASSERT_EQ(::chmod("sub/chained.qrn", 0640), 0);
    std::filesystem::create_symlink("new.qrn", "dangling.lnk");
    std::filesystem::create_symlink("rel.qrn", "links/rel.lnk");
    std::filesystem::create_symlink("../sub/chained.qrn", "links/up.lnk");
    std::filesystem::create_symlink("links/up.lnk", "chain.lnk");
    struct Case {
        const char* source;
        const char* written;
        const char* base;
    };
    const std::vector<Case> cases{
        {"dangling.lnk", "new.qrn", "DANGLING"},
        {"links\\rel.lnk", "links/rel.qrn", "REL"},
        {"chain.lnk", "sub/chained.qrn", "CHAIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        user_.messages.clear();
        generate("clock.bin", "clock.cpy", c.source);
        EXPECT_TRUE(user_.messages.empty());
        EXPECT_TRUE(std::filesystem::is_symlink(platform::HostPath(c.source)));
        EXPECT_TRUE(ReadFile(c.written) == ClockModule("clock.bin", c.base)) << ReadFile(c.written);
    }
    struct stat st;
    ASSERT_EQ(::stat("sub/chained.qrn", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(names(), (Lines{"chain.lnk", "clock.bin", "clock.cpy", "dangling.lnk", "links",
                              "new.qrn", "sub"}));
    EXPECT_EQ(names("links"), (Lines{"rel.lnk", "rel.qrn", "up.lnk"}));
    EXPECT_EQ(names("sub"), Lines{"chained.qrn"});
}

// A link that leads nowhere a file could be written is refused, and stays.
TEST_F(DriverTest, LinksThatLeadNowhereAreRefused) {
    std::filesystem::create_symlink("self.lnk", "self.lnk");
    std::filesystem::create_symlink("two.lnk", "one.lnk");
    std::filesystem::create_symlink("one.lnk", "two.lnk");
    std::filesystem::create_symlink("nodir/out.qrn", "nodir.lnk");
    std::filesystem::create_symlink("self.lnk/out.qrn", "through.lnk");
    const Lines before = names();
    for (const char* source : {"self.lnk", "one.lnk", "nodir.lnk", "through.lnk"}) {
        SCOPED_TRACE(source);
        user_.messages.clear();
        generate("clock.bin", "clock.cpy", source);
        EXPECT_EQ(user_.messages, Lines{std::string("Could Not Open ") + source + " For Writing"});
        EXPECT_TRUE(std::filesystem::is_symlink(source));
        EXPECT_EQ(names(), before);
    }
}

// The output, followed through its links, is never one of the inputs: the
// driver refuses before anything is read or created.
TEST_F(DriverTest, AnInputIsNeverTheOutput) {
    std::filesystem::create_symlink("clock.cpy", "proto.lnk");
    std::filesystem::create_hard_link("clock.bin", "hard.bin");
    struct Case {
        const char* source;
        const char* message;
    };
    const std::vector<Case> cases{
        {"clock.bin", "clock.bin Is One Of The Input Files"},
        {"proto.lnk", "proto.lnk Is One Of The Input Files"},
        {"CLOCK.CPY", "CLOCK.CPY Is One Of The Input Files"},
        {"hard.bin", "hard.bin Is One Of The Input Files"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        user_.messages.clear();
        generate("clock.bin", "clock.cpy", c.source);
        EXPECT_EQ(user_.messages, Lines{c.message});
        EXPECT_TRUE(user_.lines.empty());
        EXPECT_EQ(ReadFile("clock.bin"), kClockBinary);
        EXPECT_EQ(ReadFile("clock.cpy"), kClockPrototypes);
        EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "hard.bin", "proto.lnk"}));
        EXPECT_TRUE(std::filesystem::is_symlink("proto.lnk"));
    }
}

// Only regular files are inputs: a device, a terminal, a pipe or a socket is
// refused without a byte read from it, and nothing may wait on one. Each
// generation runs in a child, so that a hang ends in the alarm instead of
// holding the suite.
TEST_F(DriverTest, InputsThatAreNotFilesAreRefused) {
    ASSERT_EQ(::mkfifo("pipe.bin", 0600), 0);
    ASSERT_EQ(::mkfifo("idle.bin", 0600), 0);
    ASSERT_EQ(::mkfifo("full.cpy", 0600), 0);
    // Writers that stay open and idle; one of them has written a whole file.
    const int idle = ::open("idle.bin", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int full = ::open("full.cpy", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(idle, 0);
    ASSERT_GE(full, 0);
    ASSERT_EQ(::write(full, kClockPrototypes.data(), kClockPrototypes.size()),
              static_cast<ssize_t>(kClockPrototypes.size()));

    const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(socket_fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "sock.bin");
    ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    // A terminal nobody types on.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string terminal = ::ptsname(master);

    std::filesystem::create_symlink("/dev/null", "null.lnk");
    WriteFile("out.qrn", kOldModule);
    struct Case {
        std::string binary;
        std::string prototype;
    };
    const std::vector<Case> cases{
        {"/dev/null", "clock.cpy"}, {"clock.bin", "/dev/null"}, {"null.lnk", "clock.cpy"},
        {terminal, "clock.cpy"},    {"pipe.bin", "clock.cpy"},  {"clock.bin", "pipe.bin"},
        {"idle.bin", "clock.cpy"},  {"clock.bin", "full.cpy"},  {"sock.bin", "clock.cpy"},
    };
    for (const Case& c : cases) {
        const std::string refused = c.binary == "clock.bin" ? c.prototype : c.binary;
        SCOPED_TRACE(refused);
        const ChildEnd end = RunInChild(
            [&] {
                RecordingChannel user;
                ConversionEngine engine(user);
                engine.generateInterfaceSource({c.binary, c.prototype, "out.qrn", 1});
                const bool refused_only =
                    user.messages == Lines{"Could Not Open " + refused + " For Reading"} &&
                    user.lines.empty();
                return refused_only ? 0 : 11;
            },
            {.alarm_seconds = 3});
        EXPECT_EQ(end, ChildEnd::exitedWith(0))
            << "SIGALRM: the generation did not end; 11: another message, or progress lines";
        EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    }
    // What waits in the pipe was not taken from it.
    std::string left(kClockPrototypes.size() + 1, '\0');
    EXPECT_EQ(::read(full, left.data(), left.size()),
              static_cast<ssize_t>(kClockPrototypes.size()));
    ::close(master);
    ::close(socket_fd);
    ::close(full);
    ::close(idle);

    // A link to a regular file is that file.
    std::filesystem::create_symlink("clock.bin", "link.bin");
    user_.messages.clear();
    generate("link.bin", "clock.cpy", "out.qrn");
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_EQ(user_.lines, kClockLines);
}

// The failure that a generation showed is also what it returns, with the
// system's reason where there was one; a written module returns none.
TEST_F(DriverTest, TheFailureShownIsReturnedWithTheSystemsReason) {
    std::filesystem::create_directory("adir");
    WriteFile("bad.bin", XpkBuilder(0, "ZIP").bytes());
    struct Case {
        const char* binary;
        const char* source;
        std::string message;
        int system_error;
    };
    const std::vector<Case> cases{
        {"missing.bin", "out.qrn", "Could Not Open missing.bin For Reading", ENOENT},
        {"adir", "out.qrn", "Could Not Open adir For Reading", EISDIR},
        {"clock.bin", "nodir/out.qrn", "Could Not Open nodir/out.qrn For Writing", ENOENT},
        {"clock.bin", "adir", "Could Not Open adir For Writing", EISDIR},
        {"clock.bin", "clock.cpy", "clock.cpy Is One Of The Input Files", 0},
        {"bad.bin", "out.qrn", "Invalid XPK Signature: bad.bin is not a XPK", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        user_.messages.clear();
        const std::optional<Failure> failure =
            engine_.generateInterfaceSource({c.binary, "clock.cpy", c.source, 1});
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->text().view(), c.message);
        EXPECT_EQ(failure->system_error, c.system_error);
        EXPECT_EQ(user_.messages, Lines{c.message});
    }
    user_.messages.clear();
    EXPECT_FALSE(engine_.generateInterfaceSource({"clock.bin", "clock.cpy", "out.qrn", 1}));
    EXPECT_TRUE(user_.messages.empty());
}

// buildModule makes the very bytes that a generation writes, with the same
// lines and messages, and creates nothing.
TEST_F(DriverTest, BuildModuleMakesTheModuleWithoutWritingIt) {
    WriteFile("out.qrn", kOldModule);
    Result<std::string> built = engine_.buildModule({"clock.bin", "clock.cpy", "out.qrn", 1});
    ASSERT_TRUE(built.ok());
    EXPECT_TRUE(built.value() == ClockModule("clock.bin", "OUT"));
    EXPECT_EQ(user_.lines, kClockLines);
    EXPECT_TRUE(user_.messages.empty());
    EXPECT_EQ(ReadFile("out.qrn"), kOldModule);
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn"}));

    const Result<std::string> failed = engine_.buildModule({"clock.bin", "none.cpy", "x.qrn", 1});
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(user_.messages, Lines{"Could Not Open none.cpy For Reading"});
    EXPECT_EQ(failed.failure().system_error, ENOENT);
    EXPECT_EQ(names(), (Lines{"clock.bin", "clock.cpy", "out.qrn"}));
}

}  // namespace
}  // namespace engine
