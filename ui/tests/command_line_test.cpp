// SPDX-License-Identifier: MIT
// xpklink with arguments, run as a build system runs it: on real files, with
// standard input not a terminal and TERM unset. What it writes, what it says
// on standard error, its exit status, and every file as it was after a
// failure.

#include "ui/command_line.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;

struct Result {
    int status = -1;  // the exit status, or 128 + the signal
    std::string out;
    std::string err;
};

// Runs the program in cwd with the arguments; standard input is /dev/null,
// the environment holds only PATH and a UTF-8 locale.
Result Run(const fs::path& cwd, const std::vector<std::string>& args) {
    TempDir capture;
    const fs::path out = capture.path() / "out", err = capture.path() / "err";
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0)
            _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> argv{const_cast<char*>(XPKLINK_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        char path[] = "PATH=/usr/bin:/bin";
        char lang[] = "LC_ALL=C.UTF-8";
        char* env[] = {path, lang, nullptr};
        execve(XPKLINK_PATH, argv.data(), env);
        _exit(127);
    }
    Result r;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// Every file of the directory with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadFile(e.path()) : "";
    }
    return files;
}

// The engine's golden module, for the names a test gives on the command line.
std::string GoldenModule(const std::string& binary_name, const std::string& module_base,
                         const std::string& init_base = "clock") {
    std::string module = ReadFile(XPK_ENGINE_GOLDEN_DIR "/clock_example.qrn");
    auto replace = [&module](const std::string& from, const std::string& to) {
        const std::size_t at = module.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            module.replace(at, from.size(), to);
    };
    replace("BININIT(1,'c:\\libs\\clock.bin')", "BININIT(1,'" + binary_name + "')");
    replace("MODULE('CLOCKLNK')", "MODULE('" + module_base + "')");
    replace("INIT_clock\tPROCEDURE", "INIT_" + init_base + "\tPROCEDURE");
    return module;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class CommandLine : public ::testing::Test {
  protected:
    void SetUp() override { WriteClockFiles(dir_.path()); }
    Result Run(const std::vector<std::string>& args) { return ::Run(dir_.path(), args); }
    TempDir dir_;
};

TEST_F(CommandLine, WritesTheModuleOfTheGoldenExampleSilently) {
    const Result r = Run({"clock.bin", "clock.cpy", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    const std::string module = ReadFile(dir_.path() / "CLKLINK.QRN");
    EXPECT_TRUE(module == GoldenModule("clock.bin", "CLKLINK")) << module;
    EXPECT_TRUE(module == ExpectedClockModule());  // what the form writes
    EXPECT_EQ(Snapshot(dir_.path()).size(), 3u);   // no temporary file left
}

// Names as a DOS user writes them reach the module as written and the files
// on the host by the form's rules; an existing module is replaced without a
// question.
TEST_F(CommandLine, DosNamesAndAnExistingModuleAsTheFormWouldHaveThem) {
    fs::create_directory(dir_.path() / "lib");
    fs::rename(dir_.path() / "clock.bin", dir_.path() / "lib" / "clock.bin");
    WriteFile(dir_.path() / "clklink.qrn", "old module\r\n");
    const Result r = Run({"C:LIB\\CLOCK.BIN", "CLOCK.CPY", "clklink.qrn"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string module = ReadFile(dir_.path() / "clklink.qrn");
    EXPECT_TRUE(module == GoldenModule("C:LIB\\CLOCK.BIN", "CLKLINK", "CLOCK")) << module;
}

// A name the shell hands over in UTF-8 reaches the module as the code page
// 437 bytes the form would hold for it, and the host file by its UTF-8 name.
TEST_F(CommandLine, Utf8NamesAreTheFormsCodePage437Names) {
    fs::rename(dir_.path() / "clock.bin", dir_.path() / "caf\xc3\xa9.bin");  // café.bin
    const Result r = Run({"caf\xc3\xa9.bin", "clock.cpy", "\xc3\xa9t\xc3\xa9.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string module = ReadFile(dir_.path() / "\xc3\xa9t\xc3\xa9.QRN");
    // The module's base name and the global map are upper-cased in ASCII only.
    std::string expected = GoldenModule("caf\x82.bin", "\x82T\x82", "caf\x82");
    expected.replace(expected.find("\t\tINIT_CLOCK\r\n"), 14, "\t\tINIT_CAF\x82\r\n");
    EXPECT_TRUE(module == expected) << module;
    // A message shows the name as typed.
    const Result missing = Run({"n\xc3\xb6pe.bin", "clock.cpy", "X.QRN"});
    EXPECT_EQ(missing.err, "xpklink: Could Not Open n\xc3\xb6pe.bin For Reading\n");
}

TEST_F(CommandLine, NoSwapGivesZeroAndOptionsMayFollowTheNames) {
    const Result r = Run({"clock.bin", "clock.cpy", "--no-swap", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string expected = GoldenModule("clock.bin", "CLKLINK");
    expected.replace(expected.find("BININIT(1,"), 10, "BININIT(0,");
    EXPECT_TRUE(ReadFile(dir_.path() / "CLKLINK.QRN") == expected);
}

TEST_F(CommandLine, VerboseWritesTheProgressLinesToStandardError) {
    for (const char* option : {"-v", "--verbose", "--verb"}) {
        const Result r = Run({option, "clock.bin", "clock.cpy", "CLKLINK.QRN"});
        EXPECT_EQ(r.status, 0) << option;
        EXPECT_EQ(r.out, "") << option;
        EXPECT_EQ(r.err, Lines(ClockProgressLines())) << option;
    }
    // The lines that come before a failure, then its message.
    WriteFile(dir_.path() / "empty.cpy", "");
    const Result r = Run({"-v", "clock.bin", "empty.cpy", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = ClockProgressLines();
    lines.push_back("xpklink: empty.cpy Does Not Declare Function DAYNUM");
    EXPECT_EQ(r.err, Lines(lines));
}

// Started with standard input, output and error closed, the program's own
// files cannot take their places: nothing it prints lands in the module.
TEST_F(CommandLine, ClosedStandardDescriptorsKeepTheModuleClean) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (chdir(dir_.path().c_str()) != 0)
            _exit(126);
        for (int fd = 0; fd < 3; ++fd)
            close(fd);
        char* argv[] = {const_cast<char*>(XPKLINK_PATH),  const_cast<char*>("-v"),
                        const_cast<char*>("clock.bin"),   const_cast<char*>("clock.cpy"),
                        const_cast<char*>("CLKLINK.QRN"), nullptr};
        char path[] = "PATH=/usr/bin:/bin";
        char* env[] = {path, nullptr};
        execve(XPKLINK_PATH, argv, env);
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string module = ReadFile(dir_.path() / "CLKLINK.QRN");
    EXPECT_TRUE(module == GoldenModule("clock.bin", "CLKLINK")) << module;
}

// Every failure: its message on standard error, exit 1, and every file as
// it was, an existing module included.
TEST_F(CommandLine, FailuresSayWhyAndLeaveEveryFileAsItWas) {
    WriteFile(dir_.path() / "OLD.QRN", "old module\r\n");
    WriteFile(dir_.path() / "bad.bin", "XYZ" + ClockBinary().substr(3));
    WriteFile(dir_.path() / "short.bin", ClockBinary().substr(0, 30));
    WriteFile(dir_.path() / "typeless.cpy", "FUNC(DAYNUM),INTEGER\r\nFUNC(TICKS),REAL\r\n");
    WriteFile(dir_.path() / "ctl.bin", BuildXpk({{"BAD\x1bNAME", false, {}}}));
    fs::create_directory(dir_.path() / "adir");
    const std::string long_name(64, 'n');  // the longest name the engine takes
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"nothere.bin", "clock.cpy", "OLD.QRN"}, "Could Not Open nothere.bin For Reading"},
        {{"clock.bin", "nothere.cpy", "OLD.QRN"}, "Could Not Open nothere.cpy For Reading"},
        {{"", "clock.cpy", "OLD.QRN"}, "Could Not Open  For Reading"},
        {{"adir", "clock.cpy", "OLD.QRN"}, "Could Not Open adir For Reading"},
        {{"clock.bin", "clock.cpy", "nodir\\X.QRN"}, "Could Not Open nodir\\X.QRN For Writing"},
        {{"clock.bin", "clock.cpy", "adir"}, "Could Not Open adir For Writing"},
        {{"bad.bin", "clock.cpy", "OLD.QRN"}, "Invalid XPK Signature: bad.bin is not a XPK"},
        {{"short.bin", "clock.cpy", "OLD.QRN"}, "Could Not Read Parameter Descriptor in short.bin"},
        {{"ctl.bin", "clock.cpy", "OLD.QRN"}, "Invalid Routine Name In ctl.bin"},
        {{"clock.bin", "typeless.cpy", "OLD.QRN"},
         "Function DAYNUM Has Invalid Return Type In typeless.cpy"},
        {{long_name, "clock.cpy", "OLD.QRN"}, "Could Not Open " + long_name + " For Reading"},
        {{"--", "-v", "clock.cpy", "OLD.QRN"}, "Could Not Open -v For Reading"},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.out, "") << c.message;
        EXPECT_EQ(r.err, "xpklink: " + c.message + "\n");
        EXPECT_EQ(Snapshot(dir_.path()), before) << c.message;
    }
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
        {{"--verbose=yes", "clock.bin", "clock.cpy", "X.QRN"},
         "option '--verbose' doesn't allow an argument"},
        {{"--no-swap=1", "clock.bin", "clock.cpy", "X.QRN"},
         "option '--no-swap' doesn't allow an argument"},
        {{"-v"}, "expected three names, BINARY PROTOTYPES MODULE, but got 0"},
        {{"--"}, "expected three names, BINARY PROTOTYPES MODULE, but got 0"},
        {{"clock.bin", "clock.cpy"}, "expected three names, BINARY PROTOTYPES MODULE, but got 2"},
        {{"clock.bin", "clock.cpy", "X.QRN", "Y.QRN"},
         "expected three names, BINARY PROTOTYPES MODULE, but got 4"},
        {{too_long, "clock.cpy", "X.QRN"},
         "the name '" + too_long + "' is longer than 64 characters"},
        {{"clock.bin", "clock.cpy", "X\x1b[2J.QRN"},
         "the name 'X?[2J.QRN' holds a control character or one that code page 437 lacks"},
        {{"\xe6\x97\xa5.bin", "clock.cpy", "X.QRN"},
         "the name '\xe6\x97\xa5.bin' holds a control character or one that code page 437 lacks"},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        const Result r = Run(c.args);
        EXPECT_EQ(r.status, 2) << c.line;
        EXPECT_EQ(r.out, "") << c.line;
        EXPECT_EQ(r.err, "xpklink: " + c.line + "\nTry 'xpklink --help'.\n");
        EXPECT_EQ(Snapshot(dir_.path()), before) << c.line;
    }
}

TEST_F(CommandLine, HelpAndVersionGoToStandardOutput) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: xpklink\n", 0), 0u) << help.out;
    for (const char* part : {"[--no-swap] [-v] BINARY PROTOTYPES MODULE", "--help | --version",
                             "-v, --verbose", "--no-swap", "Exit status", "Example:"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }
    // --help wins over names and other options given with it.
    EXPECT_EQ(Run({"-v", "--help", "a"}).out, help.out);

    const Result version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "xpklink " XPK_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(CommandLine, HelpToAFullDiskIsAFailure) {
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    const std::string command = std::string("'") + XPKLINK_PATH + "' --help >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Without arguments and without a terminal, the one line says how to
// convert without a screen.
TEST_F(CommandLine, WithoutArgumentsOrTerminalTheMessageShowsTheCommandLine) {
    const Result r = Run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_NE(r.err.find("xpklink BINARY PROTOTYPES MODULE"), std::string::npos) << r.err;
}

// A Makefile rule as the README gives it regenerates the module when the
// binary changes, and only then.
TEST_F(CommandLine, MakefileRuleRegeneratesTheModule) {
    fs::rename(dir_.path() / "clock.bin", dir_.path() / "CLOCK.BIN");
    fs::rename(dir_.path() / "clock.cpy", dir_.path() / "CLOCK.CPY");
    WriteFile(dir_.path() / "Makefile", "%.QRN: %.BIN %.CPY\n\txpklink $*.BIN $*.CPY $@\n");
    const std::string make = "cd '" + dir_.path().string() + "' && PATH='" +
                             fs::path(XPKLINK_PATH).parent_path().string() +
                             "':\"$PATH\" make -s CLOCK.QRN >/dev/null 2>&1";
    ASSERT_EQ(std::system(make.c_str()), 0);
    EXPECT_TRUE(ReadFile(dir_.path() / "CLOCK.QRN") == GoldenModule("CLOCK.BIN", "CLOCK", "CLOCK"));
}

// A halt window's text, which may run over several lines, as one line.
TEST(CommandLineMessage, HaltTextBecomesOneLine) {
    EXPECT_EQ(ui::OneLine("Could Not Open  For Reading"), "Could Not Open  For Reading");
    EXPECT_EQ(ui::OneLine("first line  \r\nsecond\nthird\r\rfourth   "),
              "first line second third fourth");
    EXPECT_EQ(ui::OneLine("\ntab\there\n"), "tab here");
    EXPECT_EQ(ui::OneLine("caf\x82 \x1b[2J"), "café ←[2J");  // code page 437 glyphs
}

}  // namespace
