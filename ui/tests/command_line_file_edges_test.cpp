// SPDX-License-Identifier: MIT
// The program on the edges of the file system: paths longer than PATH_MAX,
// the kernel's own files, and directories and modules that the system keeps
// as they are. Exit status, both streams and every file afterwards.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/deep_path.hpp"
#include "tests/support/inode_flag.hpp"
#include "ui/tests/command_line_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using Names = std::vector<std::string>;

struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

std::string Capitals(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Reason(int error) {
    return std::string(" (") + std::strerror(error) + ")";
}

// A file or directory of /sys that this machine lacks (no sysfs mounted).
bool NotHere(const fs::path& path) {
    return path.string().rfind("/sys/", 0) == 0 && !fs::exists(path);
}

const std::string kListing = ClockListing();

using LongPaths = CommandLineTest;
using KernelFiles = CommandLineTest;
using KeptEntries = CommandLineTest;

// With a relative path P of 5,025 characters every name works: the inputs,
// --check and --list read through it, a name typed in another case finds
// its file, and the module typed so replaces the file that is there.
TEST_F(LongPaths, EveryNameWalksPastPathMax) {
    const test_support::DeepPath deep(dir_.path(), 5025);
    const std::string& p = deep.relative();
    const std::string up = Capitals(p);
    deep.write("X.BIN", ReadFile(path("clock.bin")));
    deep.write("P.CPY", ReadFile(path("clock.cpy")));
    const std::string module = ClockModule("clock.bin", "DEEP");
    const std::vector<Case> cases{
        {{"--load-name", "clock.bin", p + "X.BIN", p + "P.CPY", p + "DEEP.QRN"}, 0, "", ""},
        {{"--check", "--load-name", "clock.bin", p + "X.BIN", p + "P.CPY", p + "DEEP.QRN"},
         0,
         "",
         ""},
        {{"--check", "--load-name", "clock.bin", up + "x.bin", up + "p.cpy", up + "deep.qrn"},
         0,
         "",
         ""},
        {{"--list", p + "X.BIN", p + "P.CPY"}, 0, kListing, ""},
        {{"--list", up + "x.bin", up + "p.cpy"}, 0, kListing, ""},
        {{"--load-name", "clock.bin", up + "x.bin", "clock.cpy", up + "deep.qrn"}, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back().substr(c.args.back().size() - 10));
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, 300), c.err);
        EXPECT_EQ(deep.read("DEEP.QRN"), module);
        EXPECT_EQ(deep.names(), (Names{"DEEP.QRN", "P.CPY", "X.BIN"}));
    }
    EXPECT_EQ(dir_.names(), (Names{"clock.bin", "clock.cpy", p.substr(0, 250)}));
}

// The files of proc and sys are no inputs, whatever stat calls them: the
// program says so before reading a byte.
TEST_F(KernelFiles, AreNeverReadAsInputs) {
    const std::string open_failure = "xpklink: Could Not Open ";
    const std::string why = " For Reading (Not a regular file)\n";
    const std::vector<Case> cases{
        {{"/proc/self/status", "clock.cpy", "M.QRN"},
         1,
         "",
         open_failure + "/proc/self/status" + why},
        {{"clock.bin", "/proc/version", "M.QRN"}, 1, "", open_failure + "/proc/version" + why},
        {{"/sys/kernel/uevent_seqnum", "clock.cpy", "M.QRN"},
         1,
         "",
         open_failure + "/sys/kernel/uevent_seqnum" + why},
        {{"--list", "/proc/self/status"}, 1, "", open_failure + "/proc/self/status" + why},
        {{"--list", "clock.bin", "/proc/version"}, 1, "", open_failure + "/proc/version" + why},
    };
    const auto before = Snapshot(dir_.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front());
        if (std::any_of(c.args.begin(), c.args.end(), NotHere))
            continue;  // no sysfs mounted here
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
}

// A link of /proc that leads to a regular file of the user's is no file of
// /proc: the binary and the prototypes are read through it (the working
// directory, a descriptor that this test holds open), and the module is the
// one that their own names give.
TEST_F(KernelFiles, ReadInputsReachedThroughProcLinks) {
    const int binary = ::open(path("clock.bin").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(binary, 0);
    const std::string fd_link =
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(binary);
    const std::vector<Case> cases{
        {{"--list", "/proc/self/cwd/clock.bin", "/proc/self/cwd/CLOCK.CPY"}, 0, kListing, ""},
        {{"--list", fd_link, "clock.cpy"}, 0, kListing, ""},
        {{"--load-name", "clock.bin", fd_link, "/proc/self/cwd/clock.cpy", "CLKLINK.QRN"},
         0,
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    ::close(binary);
    EXPECT_EQ(ReadFile(path("CLKLINK.QRN")), ExpectedClockModule());
    EXPECT_EQ(dir_.names(), (Names{"CLKLINK.QRN", "clock.bin", "clock.cpy"}));
}

// A module on proc or sys, or reached through one of /proc's links (a
// deleted file's descriptor, /dev/stdout on a pipe), is refused where it is
// opened: nothing is made, not beside the deleted file either.
TEST_F(KernelFiles, TakeNoModule) {
    WriteFile(path("FD.QRN"), "deleted");
    const int deleted = ::open(path("FD.QRN").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(deleted, 0);
    ASSERT_EQ(::unlink(path("FD.QRN").c_str()), 0);
    const std::string fd_link =
        "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(deleted);
    const fs::path fifo = dir_.path() / "out.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for reading, so that the program's standard output, the
    // pipe's other end, opens at once.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);

    const std::string why = " For Writing (Not a regular file)\n";
    struct OutputCase {
        std::string module;
        RunSetting setting;
    };
    const std::vector<OutputCase> cases{
        {fd_link, {}},
        {"/dev/stdout", {.out_path = fifo.string()}},
        {"/proc/self/cwd/M.QRN", {}},
        {"/proc/sys/vm/M.QRN", {}},
        {"/sys/kernel/M.QRN", {}},
    };
    const auto before = Snapshot(dir_.path());
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.module);
        if (NotHere(fs::path(c.module).parent_path()))
            continue;  // no sysfs mounted here
        const RunResult r = run({"clock.bin", "clock.cpy", c.module}, c.setting);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "xpklink: Could Not Open " + c.module + why);
    }
    EXPECT_EQ(Snapshot(dir_.path()), before);
    char byte;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
    ::close(deleted);
}

// Where the system would refuse to remove or rename in the module's
// directory, or to replace the module, the module is refused where it is
// opened: before the binary is read (a binary that is no XPK is never
// looked at), and nothing is made.
TEST_F(KeptEntries, AreRefusedBeforeAnythingIsRead) {
    WriteFile(path("bad.bin"), "XYZ" + ClockBinary().substr(3));
    struct KeptCase {
        const char* what;
        bool existing;        // whether e/M.QRN is there before
        const char* flagged;  // "e" or "e/M.QRN"
        int flag;
        const char* binary;
    };
    const std::vector<KeptCase> cases{
        {"append-only directory, new module", false, "e", FS_APPEND_FL, "clock.bin"},
        {"append-only directory, old module", true, "e", FS_APPEND_FL, "clock.bin"},
        {"append-only directory, a binary that is no XPK", false, "e", FS_APPEND_FL, "bad.bin"},
        {"immutable directory", false, "e", FS_IMMUTABLE_FL, "clock.bin"},
        {"append-only module", true, "e/M.QRN", FS_APPEND_FL, "clock.bin"},
        {"immutable module", true, "e/M.QRN", FS_IMMUTABLE_FL, "clock.bin"},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directory(path("e"));
        if (c.existing)
            WriteFile(path("e/M.QRN"), "old module\r\n");
        {
            const test_support::InodeFlag flag(path(c.flagged), c.flag);
            if (!flag.refusal().empty())
                GTEST_SKIP() << flag.refusal();
            const auto before = Snapshot(dir_.path());
            const RunResult r = run({c.binary, "clock.cpy", "e/M.QRN"});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, "xpklink: Could Not Open e/M.QRN For Writing" + Reason(EPERM) + "\n");
            EXPECT_EQ(Snapshot(dir_.path()), before);
        }
        EXPECT_EQ(ReadFile(path("e/M.QRN")), c.existing ? "old module\r\n" : "");
        fs::remove_all(path("e"));
    }
}

}  // namespace
