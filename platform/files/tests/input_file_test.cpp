// SPDX-License-Identifier: MIT
#include "platform/files/input_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/system_reason.hpp"
#include "platform/files/tests/temp_tree.hpp"
#include "tests/support/child_process.hpp"

namespace platform {
namespace {

constexpr std::size_t kPiece = InputFile::kPieceSize;

// A thrown end, as Ctrl-C ends the program between two pieces.
struct Interrupted {};

TEST(InputFileTest, OnlyRegularFilesAreOpened) {
    testing::TempTree tree;
    tree.file("file.bin", "BIO");
    tree.dir("dir");
    tree.link("file.bin", "link.bin");
    ASSERT_EQ(::mkfifo((tree.root() + "/pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        int error;  // 0: opened
    };
    const std::vector<Case> cases{
        {"file.bin", 0},
        {"link.bin", 0},
        {"dir", EISDIR},
        {"pipe", kNotRegularFile},
        {"/dev/null", kNotRegularFile},
        {"missing", ENOENT},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const InputFile file = InputFile::open(c.path);
        EXPECT_EQ(file.isOpen(), c.error == 0);
        EXPECT_EQ(file.error(), c.error);
    }
    // A link and its file are the same file.
    EXPECT_EQ(InputFile::open("link.bin").identity(), InputFile::open("file.bin").identity());
}

// What is put in the file's place after it was looked at is judged by what
// was opened: a pipe without a writer is refused at once, the open never
// waiting for one, and so is a directory; another regular file is opened as
// itself.
TEST(InputFileTest, AFileSwappedBeforeItIsOpenedIsJudgedByWhatWasOpened) {
    testing::TempTree tree;
    struct Case {
        const char* what;
        std::function<void()> swap_in;
        int error;  // 0: opened
    };
    const std::vector<Case> cases{
        {"a pipe",
         [] {
             ASSERT_EQ(::mkfifo("swapped", 0600), 0);
             std::filesystem::rename("swapped", "in.bin");
         },
         kNotRegularFile},
        {"a directory",
         [] {
             std::filesystem::remove("in.bin");
             std::filesystem::create_directory("in.bin");
         },
         EISDIR},
        {"another file",
         [&tree] {
             tree.file("swapped", "NEW");
             std::filesystem::rename("swapped", "in.bin");
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.file("in.bin", "BIO");
        // A child, so that an open that waits for a writer ends in the alarm
        // rather than holding the test.
        const test_support::ChildEnd end = test_support::RunInChild(
            [&c] {
                const InputFile file = InputFile::open("in.bin", c.swap_in);
                if (file.error() != c.error || file.isOpen() != (c.error == 0))
                    return 1;
                struct stat st;
                if (file.isOpen() && (::fstat(file.fd(), &st) != 0 || st.st_size != 3 ||
                                      !(file.identity() == InputFile::open("in.bin").identity())))
                    return 2;
                return 0;
            },
            {.alarm_seconds = 60});
        EXPECT_EQ(end, test_support::ChildEnd::exitedWith(0))
            << "1: another error, 2: not the file put in place; SIGALRM: the open waited";
        std::filesystem::remove_all("in.bin");
    }
}

// A file with nothing to give now makes no read wait: the read ends with
// what came, and says that more would have meant waiting.
TEST(InputFileTest, AFileThatWouldBlockEndsTheReadAtOnce) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    const FileDescriptor writer(ends[1]);
    ASSERT_EQ(::write(writer.get(), "FUNC", 4), 4);
    InputFile file{FileDescriptor(ends[0])};
    std::string text;
    const ReadStatus status = file.readText(text);
    EXPECT_EQ(status.end, ReadEnd::WouldBlock);
    EXPECT_EQ(status.system_error, EAGAIN);
    EXPECT_EQ(text, "FUNC");
    std::string bytes;
    EXPECT_EQ(file.readUpTo(bytes, 10).end, ReadEnd::WouldBlock);
    EXPECT_TRUE(bytes.empty());
}

TEST(InputFileTest, AReadTheSystemRefusesSaysWhy) {
    testing::TempTree tree;
    tree.file("file.bin", "BIO");
    InputFile file{FileDescriptor(::open("file.bin", O_WRONLY | O_CLOEXEC))};
    std::string bytes;
    const ReadStatus status = file.readUpTo(bytes, 10);
    EXPECT_EQ(status.end, ReadEnd::Failed);
    EXPECT_EQ(status.system_error, EBADF);
}

// Between two pieces the check runs, and an end it throws stops the read
// there; a read asked for a number of bytes stops at them.
TEST(InputFileTest, LongFilesAreReadInPiecesWithTheCheckBetween) {
    testing::TempTree tree;
    const std::string content = std::string(2 * kPiece, 'x') + std::string(kPiece / 2, 'y');
    tree.file("long.cpy", content);

    InputFile whole = InputFile::open("long.cpy");
    std::string text;
    int checks = 0;
    EXPECT_TRUE(whole.readText(text, [&] { ++checks; }).done());
    EXPECT_TRUE(text == content);
    EXPECT_EQ(checks, 3);

    InputFile interrupted = InputFile::open("long.cpy");
    text.clear();
    EXPECT_THROW(interrupted.readText(text, [] { throw Interrupted{}; }), Interrupted);
    EXPECT_EQ(text.size(), kPiece);
    EXPECT_EQ(::lseek(interrupted.fd(), 0, SEEK_CUR), static_cast<off_t>(kPiece));

    InputFile part = InputFile::open("long.cpy");
    std::string bytes;
    EXPECT_TRUE(part.readUpTo(bytes, 10).done());
    EXPECT_TRUE(part.readUpTo(bytes, kPiece + 20).done());
    EXPECT_EQ(bytes, content.substr(0, kPiece + 20));
    EXPECT_EQ(::lseek(part.fd(), 0, SEEK_CUR), static_cast<off_t>(kPiece + 20));
}

// The text ends at its first zero byte: nothing behind it is read beyond the
// piece that holds it.
TEST(InputFileTest, TheTextEndsAtItsFirstZeroByte) {
    testing::TempTree tree;
    tree.file("zero.cpy", std::string(kPiece + 5, 'x') + '\0' + "FUNC(HIDDEN),LONG" +
                              std::string(3 * kPiece, 'z'));
    InputFile file = InputFile::open("zero.cpy");
    std::string text;
    EXPECT_TRUE(file.readText(text).done());
    EXPECT_EQ(text, std::string(kPiece + 5, 'x'));
    EXPECT_LE(::lseek(file.fd(), 0, SEEK_CUR), static_cast<off_t>(2 * kPiece));
}

}  // namespace
}  // namespace platform
