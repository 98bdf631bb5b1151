// SPDX-License-Identifier: MIT
#include "platform/core/exit_cleanup.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

// Checks the table of files to delete at exit against real files in a temporary directory. The
// tests register names, trigger the removal by a direct call or by a child's exit, and then look
// at which files are left. The table is one per process and outlives a test, so TearDown empties
// it for the next.
class ExitCleanupTest : public ::testing::Test {
  protected:
    void TearDown() override { RemoveRegisteredFiles(); }
    std::string makeFile(const std::string& name) const {
        const std::string path = dir_ / name;
        test_support::WriteFile(path, "partial");
        return path;
    }
    static bool exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    test_support::TempDir dir_;
};

TEST_F(ExitCleanupTest, RemovesRegisteredFilesOnlyUntilUnregistered) {
    const std::string kept = makeFile("kept");
    const std::string removed = makeFile("removed");
    const std::string unrelated = makeFile("unrelated");
    ASSERT_TRUE(RegisterExitCleanup(kept.c_str()));
    ASSERT_TRUE(RegisterExitCleanup(removed.c_str()));
    UnregisterExitCleanup(kept.c_str());
    UnregisterExitCleanup(unrelated.c_str());  // never registered: no effect
    RemoveRegisteredFiles();
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(exists(removed));
    EXPECT_TRUE(exists(unrelated));

    // The table is empty again: a file made anew under the old name stays.
    makeFile("removed");
    RemoveRegisteredFiles();
    EXPECT_TRUE(exists(removed));
}

// A name in a directory held open is removed from that directory, wherever
// its path leads by then.
TEST_F(ExitCleanupTest, NamesInAHeldDirectoryAreRemovedThere) {
    const std::string held = dir_ / "held";
    std::filesystem::create_directory(held);
    test_support::WriteFile(held + "/.partial", "partial");
    const int dir_fd = open(held.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir_fd, 0);
    ASSERT_TRUE(RegisterExitCleanup(dir_fd, ".partial"));
    // The old path now leads to a new directory with a file of the same name, while dir_fd still
    // refers to the moved one: removal by path would delete the wrong file.
    std::filesystem::rename(held, dir_ / "moved");
    std::filesystem::create_directory(held);
    test_support::WriteFile(held + "/.partial", "another");
    RemoveRegisteredFiles();
    EXPECT_FALSE(exists(dir_ / "moved/.partial"));
    EXPECT_TRUE(exists(held + "/.partial"));
    // Closed only after the removal, because the table keeps the bare descriptor number and needs
    // it open until then.
    close(dir_fd);
}

TEST_F(ExitCleanupTest, RefusesWhatItCannotHold) {
    // With its NUL this path takes 4097 bytes, one more than a slot holds.
    EXPECT_FALSE(RegisterExitCleanup(std::string(4096, 'a').c_str()));
    std::vector<std::string> paths;
    int accepted = 0;
    for (int i = 0; i < 64; ++i) {
        paths.push_back(makeFile("f" + std::to_string(i)));
        if (RegisterExitCleanup(paths.back().c_str()))
            ++accepted;
    }
    // With 8 slots, f0 to f7 are accepted and the other 56 refused; the bounds leave the exact
    // number open.
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, 64);
    RemoveRegisteredFiles();
    // Exactly the accepted ones are gone; the refused ones are left alone.
    int gone = 0;
    for (int i = 0; i < 64; ++i) {
        if (!exists(paths[i])) {
            // Nothing is unregistered during the loop, so once the table is full it stays full and
            // the accepted files are the first ones.
            EXPECT_LT(i, accepted) << "a refused path was removed";
            ++gone;
        }
    }
    EXPECT_EQ(gone, accepted);
}

TEST_F(ExitCleanupTest, NormalExitRemovesRegisteredFiles) {
    const std::string path = makeFile("temp");
    // The child leaves by exit, which runs the clean-up.
    const test_support::ChildEnd end = test_support::RunInChild(
        [&path]() -> int { std::exit(RegisterExitCleanup(path.c_str()) ? 0 : 3); });
    // Code 3 would mean a refused registration, as distinct from a removal that did not happen.
    EXPECT_EQ(end, test_support::ChildEnd::exitedWith(0));
    EXPECT_FALSE(exists(path));
}

}  // namespace
}  // namespace platform
