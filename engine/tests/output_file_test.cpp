// SPDX-License-Identifier: MIT
// The output file on its own, made either way: without a name where the file
// system allows it, and as the hidden named file of the fallback.

#include "engine/output_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/tests/test_support.hpp"
#include "platform/core/exit_cleanup.hpp"

namespace engine {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;

const std::string kOld = "old module\r\n";

class OutputFileTest : public ::testing::TestWithParam<TemporaryKind> {
  protected:
    void SetUp() override {
        if (GetParam() == TemporaryKind::Unnamed && !testing::UnnamedFilesWork(dir_.path()))
            GTEST_SKIP() << "this file system makes no files without a name (O_TMPFILE)";
    }
    bool unnamed() const { return GetParam() == TemporaryKind::Unnamed; }

    TempDir dir_;
};

TEST_P(OutputFileTest, ReplacesTheTargetAndLeavesNothingElse) {
    const std::string target = dir_ / "m.qrn";
    WriteFile(target, kOld);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    OutputFile file(GetParam());
    ASSERT_TRUE(file.create(target));
    EXPECT_EQ(file.unnamed(), unnamed());
    file.write("one\ntwo\n", 8);

    // While it is written: nothing beside the target, or the one hidden name
    // that the exit handler knows.
    const Names during = dir_.names();
    if (unnamed()) {
        EXPECT_EQ(during, Names{"m.qrn"});
        EXPECT_TRUE(file.temporaryPath().empty());
    } else {
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during[0].rfind(".m.qrn.", 0), 0u) << during[0];
        EXPECT_EQ(file.temporaryPath(), dir_ / during[0]);
    }
    EXPECT_EQ(ReadFile(target), kOld);

    ASSERT_TRUE(file.commit());
    EXPECT_EQ(ReadFile(target), "one\r\ntwo\r\n");
    EXPECT_EQ(dir_.names(), Names{"m.qrn"});
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// The exit and signal handlers remove a named temporary file; the module can
// then not be put in place, and the old one stays.
TEST_P(OutputFileTest, TheExitHandlerLeavesNoTemporaryFile) {
    const std::string target = dir_ / "m.qrn";
    WriteFile(target, kOld);
    OutputFile file(GetParam());
    ASSERT_TRUE(file.create(target));
    file.write("new\n", 4);
    platform::RemoveRegisteredFiles();
    EXPECT_EQ(dir_.names(), Names{"m.qrn"});
    // A file without a name has nothing to lose and is still put in place.
    EXPECT_EQ(file.commit(), unnamed());
    EXPECT_EQ(ReadFile(target), unnamed() ? "new\r\n" : kOld);
    EXPECT_EQ(dir_.names(), Names{"m.qrn"});
}

// A rename that fails after the file got its name takes the name away again.
TEST_P(OutputFileTest, AFailedRenameLeavesNoName) {
    const std::string target = dir_ / "m.qrn";
    OutputFile file(GetParam());
    ASSERT_TRUE(file.create(target));
    file.write("new\n", 4);
    ASSERT_TRUE(std::filesystem::create_directories(target + "/in"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(dir_.names(), Names{"m.qrn"});
    EXPECT_TRUE(std::filesystem::is_directory(target));
}

// Beyond the file-size limit (SIGXFSZ ignored, as the program does) the
// write fails: Commit says so, the old module stays byte for byte and
// nothing is left beside it.
TEST_P(OutputFileTest, TheFileSizeLimitFailsTheCommit) {
    const std::string target = dir_ / "m.qrn";
    WriteFile(target, kOld);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200, 200};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(10);
        OutputFile file(GetParam());
        if (!file.create(target))
            ::_exit(11);
        if (file.unnamed() != unnamed())
            ::_exit(12);
        const std::string line(99, 'x');
        for (int i = 0; i < 10; ++i)
            file.write((line + "\n").data(), 100);
        ::_exit(file.commit() ? 13 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFile(target), kOld);
    EXPECT_EQ(dir_.names(), Names{"m.qrn"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputFileTest,
                         ::testing::Values(TemporaryKind::Unnamed, TemporaryKind::Named),
                         [](const auto& info) {
                             return info.param == TemporaryKind::Unnamed ? "Unnamed" : "Named";
                         });

}  // namespace
}  // namespace engine
