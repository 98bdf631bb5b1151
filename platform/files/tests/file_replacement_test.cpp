// SPDX-License-Identifier: MIT
// Replacing a file, with the temporary file made either way: without a name
// where the file system allows it, and as the hidden named file of the
// fallback.

#include "platform/files/file_replacement.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/exit_cleanup.hpp"
#include "platform/files/tests/temp_tree.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/plain_user.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/unnamed_files.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::ChildEnd;
using test_support::NamesIn;
using test_support::ReadFile;
using test_support::UnnamedFilesWork;
using Names = std::vector<std::string>;

const std::string kOld = "old module\r\n";

FileIdentity IdentityOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

class FileReplacementTest : public ::testing::TestWithParam<TemporaryKind> {
  protected:
    void SetUp() override {
        if (unnamed() && !UnnamedFilesWork("."))
            GTEST_SKIP() << "this file system makes no files without a name (O_TMPFILE)";
        tree_.dir("e");
    }
    bool unnamed() const { return GetParam() == TemporaryKind::Unnamed; }

    testing::TempTree tree_;
};

TEST_P(FileReplacementTest, ReplacesTheTargetAndLeavesNothingElse) {
    tree_.file("e/m.qrn", kOld);
    ASSERT_EQ(::chmod("e/m.qrn", 0604), 0);
    FileReplacement file(GetParam());
    ASSERT_TRUE(file.open("e/m.qrn", {}).done());
    EXPECT_EQ(file.unnamed(), unnamed());
    file.write("one\r\n");
    file.write("two\n");

    // While it is written: nothing beside the target, or the one hidden name
    // that the exit handler knows.
    const Names during = NamesIn("e");
    if (unnamed()) {
        EXPECT_EQ(during, Names{"m.qrn"});
        EXPECT_TRUE(file.temporaryName().empty());
    } else {
        ASSERT_EQ(during.size(), 2u);
        EXPECT_EQ(during[0].rfind(".m.qrn.", 0), 0u) << during[0];
        EXPECT_EQ(file.temporaryName(), during[0]);
    }
    EXPECT_EQ(ReadFile("e/m.qrn"), kOld);

    ASSERT_TRUE(file.commit().done());
    EXPECT_EQ(ReadFile("e/m.qrn"), "one\r\ntwo\n");  // the bytes as they were given
    EXPECT_EQ(NamesIn("e"), Names{"m.qrn"});
    struct stat st;
    ASSERT_EQ(::stat("e/m.qrn", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// The exit and signal handlers remove a named temporary file from the held
// directory, even once that has been renamed; the module can then not be put
// in place, and the old one stays.
TEST_P(FileReplacementTest, TheExitHandlerLeavesNoTemporaryFile) {
    tree_.file("e/m.qrn", kOld);
    FileReplacement file(GetParam());
    ASSERT_TRUE(file.open("e/m.qrn", {}).done());
    file.write("new\r\n");
    fs::rename("e", "e.old");
    RemoveRegisteredFiles();
    EXPECT_EQ(NamesIn("e.old"), Names{"m.qrn"});
    // A file without a name has nothing to lose and is still put in place.
    EXPECT_EQ(file.commit().done(), unnamed());
    EXPECT_EQ(ReadFile("e.old/m.qrn"), unnamed() ? "new\r\n" : kOld);
    EXPECT_EQ(NamesIn("e.old"), Names{"m.qrn"});
}

// A rename that fails after the file got its name takes the name away again,
// from the held directory wherever its path now leads.
TEST_P(FileReplacementTest, AFailedRenameLeavesNoName) {
    tree_.dir("d");
    FileReplacement file(GetParam());
    ASSERT_TRUE(file.open("e/m.qrn", {}).done());
    file.write("new\r\n");
    const ReplacementStatus status = file.commit([] {
        fs::rename("e", "e.old");
        fs::create_directory_symlink("d", "e");
        fs::create_directories("e.old/m.qrn/in");
    });
    EXPECT_EQ(status.end, ReplacementEnd::Failed);
    EXPECT_NE(status.system_error, 0);
    EXPECT_EQ(NamesIn("e.old"), Names{"m.qrn"});
    EXPECT_TRUE(fs::is_directory("e.old/m.qrn"));
    EXPECT_TRUE(NamesIn("d").empty());
}

// A protected file is refused as the target, under any link, and once more
// when it has been moved into the target's place right before the rename.
TEST_P(FileReplacementTest, ProtectedFilesAreNeverReplaced) {
    tree_.file("input.cpy", "input");
    tree_.link("../input.cpy", "e/link.qrn");
    const FileIdentity input[] = {IdentityOf("input.cpy")};
    FileReplacement file(GetParam());
    EXPECT_EQ(file.open("e/link.qrn", input).end, ReplacementEnd::IsProtected);
    EXPECT_EQ(file.open("input.cpy", input).end, ReplacementEnd::IsProtected);

    ASSERT_TRUE(file.open("e/m.qrn", input).done());
    file.write("new\r\n");
    const ReplacementStatus status = file.commit([] { fs::rename("input.cpy", "e/m.qrn"); });
    EXPECT_EQ(status.end, ReplacementEnd::IsProtected);
    EXPECT_EQ(ReadFile("e/m.qrn"), "input");
    EXPECT_EQ(NamesIn("e"), (Names{"link.qrn", "m.qrn"}));
}

// Beyond the file-size limit (SIGXFSZ ignored, as the program does) the
// write fails: commit says so with the system's error, the old module stays
// byte for byte and nothing is left beside it.
TEST_P(FileReplacementTest, TheFileSizeLimitFailsTheCommit) {
    tree_.file("e/m.qrn", kOld);
    const ChildEnd end = test_support::RunInChild(
        [this] {
            FileReplacement file(GetParam());
            if (!file.open("e/m.qrn", {}).done())
                return 11;
            if (file.unnamed() != unnamed())
                return 12;
            file.write(std::string(1000, 'x'));
            const ReplacementStatus status = file.commit();
            return status.end == ReplacementEnd::Failed && status.system_error == EFBIG ? 0 : 13;
        },
        {.file_size = 200});
    EXPECT_EQ(end, ChildEnd::exitedWith(0));
    EXPECT_EQ(ReadFile("e/m.qrn"), kOld);
    EXPECT_EQ(NamesIn("e"), Names{"m.qrn"});
}

// A module or a directory that the user may not write is refused where the
// module is opened, before anything is made, though the system would let a
// rename put a new file over a module the user may not write; root, who may
// write anything, replaces it.
TEST_P(FileReplacementTest, WhatTheUserMayNotWriteIsRefusedWhereItIsOpened) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        bool existing;
        mode_t module_mode;
        mode_t dir_mode;
    };
    const std::vector<Case> cases{
        {"a module the user may not write", true, 0444, 0755},
        {"a directory the user may not write, new module", false, 0, 0555},
        {"a directory the user may not write, old module", true, 0644, 0555},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.existing) {
            tree_.file("e/m.qrn", kOld);
            ASSERT_EQ(::chmod("e/m.qrn", c.module_mode), 0);
        }
        ASSERT_EQ(::chmod("e", c.dir_mode), 0);
        FileReplacement file(GetParam());
        ReplacementStatus status = file.open("e/m.qrn", {});
        EXPECT_EQ(status.end, root ? ReplacementEnd::Done : ReplacementEnd::Failed);
        if (root) {
            file.write("new\r\n");
            status = file.commit();
            EXPECT_TRUE(status.done());
        } else {
            EXPECT_EQ(status.system_error, EACCES);
        }
        EXPECT_EQ(NamesIn("e"), c.existing || root ? Names{"m.qrn"} : Names{});
        if (c.existing || root) {
            EXPECT_EQ(ReadFile("e/m.qrn"), root ? "new\r\n" : kOld);
        }
        ASSERT_EQ(::chmod("e", 0755), 0);
        fs::remove_all("e");
        tree_.dir("e");
    }
}

// The temporary file is the replacement's own: a name that is taken, by a
// file or by a link, is never opened, written or replaced, however the
// names are made; the next free one is used, and where none is free the
// replacement fails and the old module stays.
TEST_P(FileReplacementTest, ANameAlreadyTakenIsNeverOpened) {
    const std::string theirs = "someone's file\n";
    tree_.file("e/m.qrn", kOld);
    tree_.file("e/.m.qrn.taken", theirs);
    tree_.file("victim", theirs);
    tree_.link("../victim", "e/.m.qrn.linked");
    const Names taken{".m.qrn.linked", ".m.qrn.taken", "m.qrn"};
    const auto untouched = [&] {
        EXPECT_EQ(ReadFile("e/.m.qrn.taken"), theirs);
        EXPECT_TRUE(fs::is_symlink("e/.m.qrn.linked"));
        EXPECT_EQ(ReadFile("victim"), theirs);
    };

    FileReplacement file(GetParam());
    Names asked;
    file.useNames([&asked] {
        static const char* const kNames[] = {".m.qrn.taken", ".m.qrn.linked", ".m.qrn.free"};
        asked.emplace_back(kNames[std::min<std::size_t>(asked.size(), 2)]);
        return asked.back();
    });
    ASSERT_TRUE(file.open("e/m.qrn", {}).done());
    file.write("new\r\n");
    ASSERT_TRUE(file.commit().done());
    EXPECT_EQ(asked, (Names{".m.qrn.taken", ".m.qrn.linked", ".m.qrn.free"}));
    EXPECT_EQ(ReadFile("e/m.qrn"), "new\r\n");
    EXPECT_EQ(NamesIn("e"), taken);
    untouched();

    // Every name taken: the file cannot be made (named) or named (without a
    // name), and nothing is touched.
    tree_.file("e/m.qrn", kOld);
    FileReplacement refused(GetParam());
    refused.useNames([] { return std::string(".m.qrn.taken"); });
    ReplacementStatus status = refused.open("e/m.qrn", {});
    if (status.done()) {
        refused.write("new\r\n");
        status = refused.commit();
    }
    EXPECT_EQ(status.end, ReplacementEnd::Failed);
    EXPECT_EQ(status.system_error, EEXIST);
    EXPECT_EQ(ReadFile("e/m.qrn"), kOld);
    EXPECT_EQ(NamesIn("e"), taken);
    untouched();
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileReplacementTest,
                         ::testing::Values(TemporaryKind::Unnamed, TemporaryKind::Named),
                         [](const auto& info) {
                             return info.param == TemporaryKind::Unnamed ? "Unnamed" : "Named";
                         });

// Where a path cannot lead to a file to write, the walk says why, in the
// words the system would use.
TEST(HoldLastNameTest, PathsThatLeadToNoFile) {
    testing::TempTree tree;
    tree.dir("dir");
    tree.file("file");
    tree.link("self", "self");
    tree.link("dir", "dirlink");
    tree.link("nowhere/x", "dangling");
    struct Case {
        std::string path;
        int error;
    };
    const std::vector<Case> cases{
        {"", ENOENT},        {"dir/", EISDIR},     {"dir/.", EISDIR},  {"dir/..", EISDIR},
        {"/", EISDIR},       {"self", ELOOP},      {"self/x", ELOOP},  {"file/x", ENOTDIR},
        {"nodir/x", ENOENT}, {"dangling", ENOENT}, {"dirlink/new", 0}, {"dir/../file", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HeldName held;
        EXPECT_EQ(HoldLastName(c.path, held), c.error);
    }
    HeldName held;
    ASSERT_EQ(HoldLastName(tree.root() + "/dirlink/new", held), 0);
    EXPECT_EQ(held.name, "new");
    struct stat via_held;
    struct stat dir;
    ASSERT_EQ(::fstat(held.dir.get(), &via_held), 0);
    ASSERT_EQ(::stat("dir", &dir), 0);
    EXPECT_EQ(via_held.st_ino, dir.st_ino);
}

// The tables of the file layer once more as a plain user, when the suite
// runs as root: root may write what no owner allows, and replace or follow
// what another user's may not.
TEST(PlainUserTest, TheFileTablesHoldForNobody) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "the suite runs as a plain user: the tables ran as one already";
    const test_support::PlainUserRun run = test_support::RerunAsNobody(
        "*FileReplacementTest.*:HoldLastNameTest.*:InputFileTest.*:"
        "LongPathTest.*:KernelFilesTest.*:HostPathTest.*:FindFilesTest.*");
    if (run.end == test_support::ChildEnd::exitedWith(test_support::kProgramNotRun))
        GTEST_SKIP() << run.output;
    EXPECT_EQ(run.end, ChildEnd::exitedWith(0)) << "126: could not become nobody\n" << run.output;
    EXPECT_GE(test_support::PassedTests(run.output), 20) << run.output;
}

}  // namespace
}  // namespace platform
