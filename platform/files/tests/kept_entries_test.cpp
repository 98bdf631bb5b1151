// SPDX-License-Identifier: MIT
// Directories and modules that the system keeps as they are (append-only,
// immutable): the replacement is refused where it is opened, before any
// file is made, since the module could never be put in place nor the
// temporary file removed again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/core/system_reason.hpp"
#include "platform/files/file_descriptor.hpp"
#include "platform/files/file_replacement.hpp"
#include "platform/files/posix/kept_entries.hpp"
#include "platform/files/tests/temp_tree.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/inode_flag.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

using test_support::InodeFlag;
using test_support::NamesIn;
using test_support::ReadFile;
using Names = std::vector<std::string>;

// The fixture holds no state and only carries the kind of temporary file. Unlike
// FileReplacementTest it does not check whether files without a name work here, since every row
// expects the same outcome for both kinds.
class KeptEntriesTest : public ::testing::TestWithParam<TemporaryKind> {};

TEST_P(KeptEntriesTest, AreRefusedBeforeAnythingIsMade) {
    testing::TempTree tree;
    struct Case {
        const char* what;
        bool existing;        // whether e/m.qrn is there before
        const char* flagged;  // "e" or "e/m.qrn"
        int flag;
        int error;  // 0: replaced
    };
    // The last row is the control: it sets an inode flag too, but one that restricts nothing, so a
    // refusal must depend on which flag is set and not on there being one.
    const std::vector<Case> cases{
        {"append-only directory, new module", false, "e", FS_APPEND_FL, EPERM},
        {"append-only directory, old module", true, "e", FS_APPEND_FL, EPERM},
        {"immutable directory", false, "e", FS_IMMUTABLE_FL, EPERM},
        {"append-only module", true, "e/m.qrn", FS_APPEND_FL, EPERM},
        {"immutable module", true, "e/m.qrn", FS_IMMUTABLE_FL, EPERM},
        {"a flag that keeps nothing", true, "e", FS_NODUMP_FL, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tree.dir("e");
        // The module has to exist before the flag is set, because an immutable directory takes no
        // new entry.
        if (c.existing)
            tree.file("e/m.qrn", "old");
        {
            // The enclosing block ends the life of the flag before the directory is removed below;
            // entries of a directory still append-only or immutable could not be deleted.
            const InodeFlag flag(tree.root() + "/" + c.flagged, c.flag);
            // Setting the append-only or immutable flag takes a privilege and a file system that
            // supports it. A refusal skips the whole test, not just this row.
            if (!flag.refusal().empty())
                GTEST_SKIP() << flag.refusal();
            FileReplacement file(GetParam());
            const ReplacementStatus opened = file.open("e/m.qrn", {});
            if (c.error != 0) {
                EXPECT_EQ(opened.end, ReplacementEnd::Failed);
                EXPECT_EQ(opened.system_error, c.error) << SystemReason(opened.system_error);
                // Checked while the replacement is still alive, so a named temporary file that
                // would be removed only later would show up here.
                EXPECT_EQ(NamesIn("e"), c.existing ? Names{"m.qrn"} : Names{});
            } else {
                ASSERT_TRUE(opened.done()) << SystemReason(opened.system_error);
                file.write("new");
                EXPECT_TRUE(file.commit().done());
            }
        }
        // A refused row without an old module expects the empty string, which is what reading the
        // absent file gives.
        EXPECT_EQ(ReadFile("e/m.qrn"), c.error == 0 ? "new" : c.existing ? "old" : "");
        std::filesystem::remove_all("e");
    }
}

// Where statx cannot tell both attributes (an older kernel, a file system
// that reports neither), the flags are asked of the entry itself, a link not
// followed; where it can, its answer stands.
TEST(KeptEntryFlagsTest, AreAskedOfTheEntryWhereStatxCannotTell) {
    testing::TempTree tree;
    tree.dir("append");
    tree.file("immutable");
    tree.file("nodump");
    tree.file("plain");
    tree.link("immutable", "link");
    // Declared after the tree, the flags are destroyed before it; an entry still append-only or
    // immutable resists removal.
    const InodeFlag append(tree.root() + "/append", FS_APPEND_FL);
    const InodeFlag immutable(tree.root() + "/immutable", FS_IMMUTABLE_FL);
    const InodeFlag nodump(tree.root() + "/nodump", FS_NODUMP_FL);
    for (const InodeFlag* flag : {&append, &immutable, &nodump}) {
        if (!flag->refusal().empty())
            GTEST_SKIP() << flag->refusal();
    }
    constexpr std::uint64_t kBoth = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    struct Case {
        const char* name;
        std::optional<StatxAttributes> told;
        bool kept;
    };
    // The first value of an answer is the mask of attributes statx can tell, the second those that
    // are set. With only one of the two known, the entry's own flags decide: "immutable" with just
    // STATX_ATTR_APPEND known is still kept. With both known the answer wins even against the real
    // flags, so "immutable" counts as free and "plain" as kept. "link" is not kept although its
    // target is immutable.
    const std::vector<Case> cases{
        {"append", std::nullopt, true},
        {"append", StatxAttributes{}, true},
        {"immutable", StatxAttributes{}, true},
        {"immutable", StatxAttributes{STATX_ATTR_APPEND, 0}, true},
        {"immutable", StatxAttributes{STATX_ATTR_IMMUTABLE, 0}, true},
        {"nodump", StatxAttributes{}, false},
        {"plain", std::nullopt, false},
        {"link", StatxAttributes{}, false},
        {"immutable", StatxAttributes{kBoth, 0}, false},
        {"plain", StatxAttributes{kBoth, STATX_ATTR_APPEND}, true},
    };
    // O_PATH is enough here, as the descriptor only serves as the starting point for looking up
    // each name.
    const FileDescriptor dir(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (const Case& c : cases) {
        // The mask tells apart rows that share a name: 0 where nothing is known, 48 (0x10 + 0x20)
        // where both attributes are.
        SCOPED_TRACE(std::string(c.name) +
                     (c.told ? ", statx told " + std::to_string(c.told->known) : ", statx failed"));
        EXPECT_EQ(IsAppendOnlyOrImmutable(dir.get(), c.name, c.told), c.kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeptEntriesTest,
                         ::testing::Values(TemporaryKind::Unnamed, TemporaryKind::Named),
                         [](const auto& info) {
                             // The suffix becomes part of the test's name, so it must be unique
                             // within the suite and made of letters, digits or underscores.
                             return info.param == TemporaryKind::Unnamed ? "Unnamed" : "Named";
                         });

}  // namespace
}  // namespace platform
