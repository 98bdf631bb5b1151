// SPDX-License-Identifier: MIT
// xpklink.exe with arguments under wine, run as a build system runs it, on
// real files: the golden example and a worst case byte for byte, failures
// with their message and exit status and every file as it was, the Windows
// device names, an input named as the output under other spellings, a
// read-only module and a write that fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/windows/wine_run.hpp"
#include "tests/windows/wine_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using namespace wine_test;

// A host path as Windows names it in the long-path form, "\\?\Z:\...", in
// which only "\" separates.
std::string LongForm(const fs::path& path) {
    std::string name = "\\\\?\\Z:" + path.string();
    for (char& c : name) {
        if (c == '/')
            c = '\\';
    }
    return name;
}

class WineCommandLine : public ::testing::Test {
  protected:
    void SetUp() override { WriteClockFiles(dir_.path()); }
    TempDir dir_;
};

TEST_F(WineCommandLine, TheGoldenExampleByteForByteAndSilently) {
    const Result r = Xpklink(dir_.path(), {"clock.bin", "clock.cpy", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), ExpectedClockModule());
    EXPECT_EQ(dir_.names(), (std::vector<std::string>{"CLKLINK.QRN", "clock.bin", "clock.cpy"}));
}

TEST_F(WineCommandLine, AFailureSaysWhyAndLeavesTheOldModule) {
    WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
    const auto before = Snapshot(dir_.path());
    const Result r = Xpklink(dir_.path(), {"clock.bin", "NOPE.CPY", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 1);
    // With the system's reason in its own words.
    EXPECT_EQ(r.err.rfind("xpklink: Could Not Open NOPE.CPY For Reading (", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find("Windows error"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - 3), ")\r\n") << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// The names reach the program in UTF-16 and go on as the code page 437 bytes
// that the form would hold for them: into the module so, and to the files
// by their own names.
TEST_F(WineCommandLine, UnicodeNamesAreTheFormsCodePage437Names) {
    fs::rename(dir_.path() / "clock.bin", dir_.path() / "caf\xc3\xa9.bin");  // café.bin
    const Result r =
        Xpklink(dir_.path(), {"caf\xc3\xa9.bin", "clock.cpy", "\xc3\xa9t\xc3\xa9.QRN"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string module = ReadFile(dir_.path() / "\xc3\xa9t\xc3\xa9.QRN");  // été.QRN
    EXPECT_NE(module.find("\tMODULE('\x82T\x82')\r\n"), std::string::npos) << module;
    EXPECT_NE(module.find("\tBINID = BININIT(1,'caf\x82.bin')\r\n"), std::string::npos) << module;
    // The euro sign is no character of code page 437: a usage error.
    const Result euro = Xpklink(dir_.path(), {"\xe2\x82\xac.bin", "clock.cpy", "X.QRN"});
    EXPECT_EQ(euro.status, 2) << euro.err;
    EXPECT_FALSE(fs::exists(dir_.path() / "X.QRN"));
}

// Windows opens the device for these names in any directory, and a colon
// that is not the drive's names a device ("LPT1:") or a stream of a file
// ("X.QRN:s", which wine would make a file of its own): each is refused by
// its name, none is opened, read or written.
TEST_F(WineCommandLine, DeviceAndStreamNamesAreRefused) {
    const auto before = Snapshot(dir_.path());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    auto reading = [](const std::string& binary, const std::string& prototypes = "clock.cpy") {
        return Case{
            {binary, prototypes, "X.QRN"},
            "Could Not Open " + (binary == "clock.bin" ? prototypes : binary) + " For Reading"};
    };
    auto writing = [](const std::string& module) {
        return Case{{"clock.bin", "clock.cpy", module},
                    "Could Not Open " + module + " For Writing"};
    };
    const Case cases[] = {
        reading("CON"),
        reading("clock.bin", "nul.cpy"),
        reading("sub\\AUX"),
        reading("LPT1:"),
        reading("COM1:"),
        reading("CON:"),
        reading("CONIN$"),
        reading("clock.bin", "NUL:"),
        reading("clock.bin", "clock.cpy:s"),
        reading("clock.bin:s"),
        reading("\\\\.\\NUL"),
        writing("NUL"),
        writing("com1.qrn"),
        writing("LPT1"),
        writing("COM1 .txt"),
        writing("nul. .qrn"),
        writing("LPT1:"),
        writing("COM1:"),
        writing("PRN:"),
        writing("AUX:"),
        writing("NUL:"),
        writing("CON:"),
        writing("CONIN$"),
        writing("conout$.qrn"),
        writing("COM\u00b2"),
        writing("lpt\u00b2.qrn"),
        writing("X.QRN:s"),
        writing("CLKLINK.QRN::$DATA"),
        writing("\\\\.\\NUL"),
        writing("\\\\.\\COM1"),
        writing("//./LPT1"),
        writing("\\\\?\\GLOBALROOT\\Device\\Null"),
        {{"--list", "LPT1:"}, "Could Not Open LPT1: For Reading"},
        {{"--list", "clock.bin:s"}, "Could Not Open clock.bin:s For Reading"},
    };
    for (const Case& c : cases) {
        const Result r = Xpklink(dir_.path(), c.args);
        EXPECT_EQ(r.status, 1) << c.message;
        EXPECT_EQ(r.err, "xpklink: " + c.message + " (Not a regular file)\r\n");
    }
    // ¹ and ³ are no characters of code page 437: the names never reach a
    // file.
    for (const char* module : {"COM\u00b9", "LPT\u00b3.QRN"}) {
        const Result r = Xpklink(dir_.path(), {"clock.bin", "clock.cpy", module});
        EXPECT_EQ(r.status, 2) << module << r.err;
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(WineCommandLine, AnInputIsNoOutputUnderAnyOtherName) {
    fs::create_directory(dir_.path() / "sub");
    ASSERT_EQ(link((dir_.path() / "clock.cpy").c_str(), (dir_.path() / "linked.cpy").c_str()), 0);
    const auto before = Snapshot(dir_.path());
    for (const std::string& output :
         std::vector<std::string>{"CLOCK.CPY", "./clock.cpy", "sub\\..\\Clock.Cpy", "linked.cpy",
                                  "clock.BIN", LongForm(dir_.path() / "clock.cpy")}) {
        const Result r = Xpklink(dir_.path(), {"clock.bin", "clock.cpy", output});
        EXPECT_EQ(r.status, 1) << output;
        EXPECT_EQ(r.err, "xpklink: " + output + " Is One Of The Input Files\r\n") << output;
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

TEST_F(WineCommandLine, AReadOnlyModuleIsRefusedBeforeAnythingIsRead) {
    const fs::path module = dir_.path() / "CLKLINK.QRN";
    WriteFile(module, "old module");
    fs::permissions(module, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto before = Snapshot(dir_.path());
    const Result r = Xpklink(dir_.path(), {"-v", "clock.bin", "clock.cpy", "CLKLINK.QRN"});
    EXPECT_EQ(r.status, 1);
    // No progress line: the binary was not read.
    EXPECT_EQ(r.err.rfind("xpklink: Could Not Open CLKLINK.QRN For Writing (", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// A program's file is mapped while it runs: Windows refuses to write it, and
// so does the module replaced there, the program itself or another one,
// before anything is read, making nothing and leaving nothing beside it.
TEST_F(WineCommandLine, ARunningProgramIsNoModule) {
    fs::copy_file(Setting("XPK_WINDOWS_PROGRAM"), dir_.path() / "RUN.EXE");
    fs::copy_file(Setting("XPK_WINDOWS_PROGRAM"), dir_.path() / "HELD.EXE");
    WriteWorstCase(dir_.path());
    // HELD.EXE runs on, its progress lines stopped by a pipe no one reads.
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    ChildProcess held([&] {
        const int null = ::open("/dev/null", O_RDWR);
        if (null < 0)
            return 126;
        ::dup2(null, 0);
        ::dup2(null, 1);
        ::dup2(pipe_ends[1], 2);
        ::close(pipe_ends[0]);
        return ExecIn(dir_.path(),
                      {Setting("XPK_WINE"), "HELD.EXE", "-v", "WORST.BIN", "WORST.CPY", "W.QRN"},
                      WineEnvironment());
    });
    ::close(pipe_ends[1]);
    ASSERT_TRUE(held.started());
    ASSERT_TRUE(WaitFor([&] {
        int ready = 0;
        return ::ioctl(pipe_ends[0], FIONREAD, &ready) == 0 && ready > 0;
    })) << "HELD.EXE wrote no progress line";
    const auto before = Snapshot(dir_.path());
    struct Case {
        std::string program;
        std::string module;
    };
    for (const Case& c :
         {Case{"RUN.EXE", "RUN.EXE"}, Case{Setting("XPK_WINDOWS_PROGRAM"), "HELD.EXE"},
          Case{Setting("XPK_WINDOWS_PROGRAM"), "held.exe"}}) {
        const Result r = RunIn(dir_.path(),
                               {Setting("XPK_WINE"), c.program, "-v", "--load-name", "CLOCK.BIN",
                                "clock.bin", "clock.cpy", c.module},
                               WineEnvironment());
        EXPECT_EQ(r.status, 1) << c.module;
        // No progress line: the binary was not read.
        EXPECT_EQ(r.err.rfind("xpklink: Could Not Open " + c.module + " For Writing (", 0), 0u)
            << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        // Compared whole, named only: the programs' bytes are too many to show.
        EXPECT_TRUE(Snapshot(dir_.path()) == before)
            << c.module << ": " << ::testing::PrintToString(dir_.names());
    }
    held.kill(SIGKILL);
    held.wait();
    ::close(pipe_ends[0]);
}

// --check tells a module that is not there, in a directory that is not there
// either, from one it cannot read, as on every other system: 1 and "does
// not exist" for both.
TEST_F(WineCommandLine, CheckOfAMissingModuleSaysSoWhereverItIsMissing) {
    const auto before = Snapshot(dir_.path());
    for (const std::string& module :
         std::vector<std::string>{"NEW.QRN", "nodir\\NEW.QRN", "nodir/sub/NEW.QRN"}) {
        const Result r = Xpklink(dir_.path(), {"--check", "clock.bin", "clock.cpy", module});
        EXPECT_EQ(r.status, 1) << module;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "xpklink: " + module + " does not exist\r\n");
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// "/?" asks for the help, as Windows programs take it, wherever it stands
// before "--"; the help speaks of the console and shows Windows paths, in
// lines of at most 80 columns.
TEST_F(WineCommandLine, SlashQuestionMarkShowsTheHelpInWindowsWords) {
    const Result help = Xpklink(dir_.path(), {"--help"});
    ASSERT_EQ(help.status, 0) << help.err;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/?"}, {"clock.bin", "/?", "X.QRN"}}) {
        const Result r = Xpklink(dir_.path(), args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, help.out);
    }
    EXPECT_NE(help.out.find("in the console"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find("terminal"), std::string::npos) << help.out;
    const std::size_t examples = help.out.find("\nExamples");
    ASSERT_NE(examples, std::string::npos) << help.out;
    const std::string shown = help.out.substr(examples);
    EXPECT_NE(shown.find(" C:\\"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('/'), std::string::npos) << shown;
    for (std::size_t start = 0, end; (end = help.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
        const std::string line = help.out.substr(start, end - start);
        EXPECT_LE(line.size() - (line.ends_with('\r') ? 1 : 0), 80u) << line;
    }
}

// Standard output that cannot take the listing, the version or the help
// says why in the C library's words, as the write reported it.
TEST_F(WineCommandLine, OutputThatCannotBeWrittenSaysWhy) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--list", "clock.bin"}, {"--version"}, {"--help"}}) {
        std::vector<std::string> command{"sh", "-c", "exec \"$0\" \"$@\" >/dev/full",
                                         Setting("XPK_WINE"), Setting("XPK_WINDOWS_PROGRAM")};
        command.insert(command.end(), args.begin(), args.end());
        const Result r = RunIn(dir_.path(), command, WineEnvironment());
        EXPECT_EQ(r.status, 1) << args.front();
        EXPECT_EQ(r.err, "xpklink: cannot write the standard output (No space left on device)\r\n");
    }
}

// A disk too small for the module: the write fails, the old module stays
// and no temporary file is left. Needs a file system of its own (mount).
TEST_F(WineCommandLine, AFailedWriteKeepsTheOldModule) {
    const fs::path small = dir_.path() / "small";
    fs::create_directory(small);
    if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    WriteWorstCase(dir_.path());
    WriteFile(small / "WORST.QRN", "old module");
    const auto before = Snapshot(small);
    const Result r = Xpklink(dir_.path(), {"WORST.BIN", "WORST.CPY", "small\\WORST.QRN"});
    const auto after = Snapshot(small);
    umount(small.c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind("xpklink: Could Not Write small\\WORST.QRN", 0), 0u) << r.err;
    EXPECT_EQ(after, before);
}

// Names longer than MAX_PATH, as a build system gives them: absolute, deep.
TEST_F(WineCommandLine, NamesLongerThanMaxPath) {
    const fs::path deep = dir_.path() / std::string(120, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    WriteClockFiles(deep);
    const std::string module = (deep / "CLKLINK.QRN").string();
    ASSERT_GT(module.size(), 260u);
    const Result r =
        Xpklink(dir_.path(), {"--load-name", "clock.bin", (deep / "clock.bin").string(),
                              (deep / "clock.cpy").string(), module});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(module), ExpectedClockModule());
    // Replaced in place the second time, nothing left beside it.
    const Result again =
        Xpklink(dir_.path(), {"--load-name", "clock.bin", (deep / "clock.bin").string(),
                              (deep / "clock.cpy").string(), module});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Snapshot(deep).size(), 3u);
}

// The worst case as the Linux build writes it, when that build is there.
TEST_F(WineCommandLine, TheWorstCaseAsTheLinuxBuildWritesIt) {
    WriteWorstCase(dir_.path());
    const Result r = Xpklink(dir_.path(), {"WORST.BIN", "WORST.CPY", "WIN.QRN"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string module = ReadFile(dir_.path() / "WIN.QRN");
    EXPECT_GT(module.size(), 100'000u);
    const char* linux_program = std::getenv("XPK_LINUX_PROGRAM");
    if (linux_program == nullptr || !fs::exists(linux_program))
        GTEST_SKIP() << "no Linux build to compare with (XPK_LINUX_PROGRAM)";
    fs::create_directory(dir_.path() / "linux");
    const Result l =
        RunIn(dir_.path() / "linux", {linux_program, "../WORST.BIN", "../WORST.CPY", "WIN.QRN"});
    ASSERT_EQ(l.status, 0) << l.err;
    // The binary's name goes into the module as given: the same name on both.
    const Result again = Xpklink(dir_.path() / "linux", {"../WORST.BIN", "../WORST.CPY", "W.QRN"});
    ASSERT_EQ(again.status, 0) << again.err;
    const std::string linux_module = ReadFile(dir_.path() / "linux" / "WIN.QRN");
    std::string windows_module = ReadFile(dir_.path() / "linux" / "W.QRN");
    EXPECT_TRUE(windows_module.size() > 0);
    // Only the module's own name differs ("WIN" against "W").
    const std::size_t at = windows_module.find("MODULE('W')");
    ASSERT_NE(at, std::string::npos);
    windows_module.replace(at, 11, "MODULE('WIN')");
    EXPECT_TRUE(windows_module == linux_module);
}

}  // namespace
