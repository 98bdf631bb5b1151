// SPDX-License-Identifier: MIT
// The kernel's own files: never read as inputs, never written as a module,
// and /proc's links never followed as if they were paths.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/core/system_reason.hpp"
#include "platform/files/file_replacement.hpp"
#include "platform/files/input_file.hpp"
#include "platform/files/tests/temp_tree.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

using test_support::NamesIn;
using test_support::ReadFile;
using Names = std::vector<std::string>;

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string FdLink(const FileDescriptor& fd) {
    return "/proc/self/fd/" + std::to_string(fd.get());
}

// Regular files to stat, all of them: they are refused before a byte is
// read, and so is what a link of /proc leads to when it is one of them, or
// no regular file (a pipe).
TEST(KernelFilesTest, AreNeverOpenedAsInputs) {
    testing::TempTree tree;
    tree.file("file.bin", "BIO");
    const FileDescriptor status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    const FileDescriptor pipe_out(pipe_ends[0]), pipe_in(pipe_ends[1]);
    ASSERT_TRUE(status);
    const std::vector<std::string> refused{
        "/proc/self/status",
        "/proc/version",
        "/sys/kernel/uevent_seqnum",
        FdLink(status),
        "/dev/fd/" + std::to_string(pipe_out.get()),
        "/proc/self/root/proc/version",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        if (!Exists(path))
            continue;  // no sysfs mounted here
        const InputFile file = InputFile::open(path);
        EXPECT_FALSE(file.isOpen());
        EXPECT_EQ(file.error(), kNotRegularFile) << SystemReason(file.error());
    }
    EXPECT_TRUE(InputFile::open(tree.root() + "/file.bin").isOpen());
}

// A link of /proc that leads to a regular file of the user's (an open
// descriptor, /dev/fd/N, the working directory) is followed as the kernel
// follows it, and that file is read: it is no file of /proc.
TEST(KernelFilesTest, RegularFilesReachedThroughProcLinksAreRead) {
    testing::TempTree tree;
    tree.file("file.bin", "BIO");
    tree.file("gone.bin", "GONE");
    const FileDescriptor held(::open("file.bin", O_RDONLY | O_CLOEXEC));
    const FileDescriptor deleted(::open("gone.bin", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(held && deleted);
    ASSERT_EQ(::unlink("gone.bin"), 0);
    struct Case {
        std::string path;
        std::string bytes;
    };
    const std::vector<Case> cases{
        {FdLink(held), "BIO"},
        {"/dev/fd/" + std::to_string(held.get()), "BIO"},
        {"/proc/self/cwd/file.bin", "BIO"},
        {"/proc/self/cwd/../" + tree.root().substr(tree.root().rfind('/') + 1) + "/file.bin",
         "BIO"},
        {FdLink(deleted), "GONE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        InputFile file = InputFile::open(c.path);
        ASSERT_TRUE(file.isOpen()) << SystemReason(file.error());
        std::string bytes;
        EXPECT_TRUE(file.readUpTo(bytes, 100).done());
        EXPECT_EQ(bytes, c.bytes);
    }
}

// A module on proc or sys, or reached through one of /proc's links, is
// refused where it is opened; nothing is made anywhere, and a file that a
// link leads to stays as it was.
TEST(KernelFilesTest, NoModuleIsWrittenThereOrThroughProcLinks) {
    testing::TempTree tree;
    tree.file("FD.QRN", "deleted");
    tree.file("kept.qrn", "old");
    const FileDescriptor deleted(::open("FD.QRN", O_RDONLY | O_CLOEXEC));
    const FileDescriptor kept(::open("kept.qrn", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(deleted && kept);
    ASSERT_EQ(::unlink("FD.QRN"), 0);
    const std::vector<std::string> refused{
        FdLink(deleted),        FdLink(kept),          "/proc/self/cwd/new.qrn",
        "/proc/sys/vm/new.qrn", "/sys/kernel/new.qrn", "/proc/sys/vm/drop_caches",
    };
    for (const TemporaryKind kind : {TemporaryKind::Unnamed, TemporaryKind::Named}) {
        for (const std::string& path : refused) {
            SCOPED_TRACE(path);
            if (!Exists(path.substr(0, path.rfind('/'))))
                continue;  // no sysfs mounted here
            FileReplacement file(kind);
            const ReplacementStatus status = file.open(path, {});
            EXPECT_EQ(status.end, ReplacementEnd::Failed);
            EXPECT_EQ(status.system_error, kNotRegularFile) << SystemReason(status.system_error);
        }
    }
    EXPECT_EQ(NamesIn(tree.root()), Names{"kept.qrn"});
    EXPECT_EQ(ReadFile("kept.qrn"), "old");
}

}  // namespace
}  // namespace platform
