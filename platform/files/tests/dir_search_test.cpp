// SPDX-License-Identifier: MIT
#include "platform/files/dir_search.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>

#include "platform/files/tests/temp_tree.hpp"

namespace platform {
namespace {

using testing::ReaddirOrder;
using testing::TempTree;

// Runs the matcher alone, without a directory, so a failure here points at the mask rules and not
// at the search built on them.
TEST(MatchesDosMaskTest, Wildcards) {
    struct Case {
        const char* mask;
        const char* name;
        bool matches;
    };
    // A star may have to give characters back: for "*AB" on "aaab" it cannot stop at the first
    // "a", since an "a" follows where "B" is due, and fits only once it covers "aa". It may also
    // cover nothing, as all three do in "*K*K*" on "kk". "?" takes exactly one character, so
    // "?.BIN" refuses both "ab.bin" and ".bin". "*.*" takes a name without a dot, but "*.?" and
    // "*.*X" do not.
    const Case cases[] = {
        {"*.BIN", "clock.bin", true},
        {"*.BIN", "CLOCK.BIN", true},
        {"*.bin", "Clock.Bin", true},
        {"*.BIN", "a.b.bin", true},  // "*" runs over dots
        {"*.BIN", "clock.bin.bak", false},
        {"*.BIN", "clockbin", false},
        {"*.BIN", "bin", false},
        {"*.B", "clock.bin", false},
        {"CLOCK.BIN", "clock.bin", true},
        {"CLOCK.BIN", "clock.bi", false},
        {"CLOCK.BI", "clock.bin", false},
        {"C*K.B?N", "clock.bin", true},
        {"?.BIN", "a.bin", true},
        {"?.BIN", "ab.bin", false},
        {"?.BIN", ".bin", false},
        {"???", "abc", true},
        {"???", "ab", false},
        {"*A", "aaa", true},
        {"*AB", "aaab", true},
        {"A*B*C", "AxxBxxC", true},
        {"A*B*C", "AxxBxx", false},
        {"*K*K*", "kk", true},
        {"*", "README", true},
        {"*", "a.b", true},
        {"*.*", "README", true},
        {"*.*", "a.b.c", true},
        {"*.*X", "README", false},
        {"*.?", "a.b", true},
        {"*.?", "README", false},
        // A mask ending in "." also takes a name without a dot.
        {"*.", "README", true},
        {"*.", "read.me", false},
        {"README.", "readme", true},
        {"READ?E.", "readme", true},
        {"README.", "readme.txt", false},
        {"", "README", false},
        {"*", "", false},
        // Bytes above 127 compare as they are: 0x82 é, 0x90 É.
        {"\x82*", "\x82t\x82", true},
        {"\x90*", "\x82t\x82", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesDosMask(c.mask, c.name), c.matches)
            << "mask: " << c.mask << " name: " << c.name;
    }
}

// Each test gets a fresh tree that mixes files the search must list with entries it must pass over
// although their names fit the mask. The patterns are mostly relative, so the tests depend on the
// tree's root being the current directory.
class FindFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.file("Clock.bin");
        tree_.file("data.BIN");
        tree_.file("a.b.bin");
        tree_.file("notes.txt");
        tree_.file("README");
        // Fits "*.BIN" by its letters, yet no expected list holds it: names with a leading dot are
        // left out.
        tree_.file(".hidden.bin");
        tree_.dir("Sub.bin");  // a directory that the mask would match
        // Fits "*.BIN" too, but lies one level down, so it would show up in the root's results if
        // the search descended.
        tree_.file("Sub.bin/inner.bin");
        tree_.file("Sub.bin/other.cpy");
        ASSERT_EQ(mkfifo((tree_.root() + "/pipe.bin").c_str(), 0600), 0);
        // Three links that differ only in their target: the one to a file is listed, the one to a
        // directory and the one to nothing are not.
        tree_.link("Clock.bin", "flink.bin");
        tree_.link("Sub.bin", "dlink.bin");
        tree_.link("missing.bin", "dangle.bin");
        tree_.file("caf\xC3\xA9.bin");               // café: code page 437 has é
        tree_.file("\xE6\x97\xA5\xE6\x9C\xAC.bin");  // 日本: it has neither
        tree_.file("\xFF.bin");                      // not UTF-8
        // This name and the next stand on either side of the default length limit.
        tree_.file(std::string(60, 'x') + ".bin");   // 64 characters
        tree_.file(std::string(61, 'x') + ".bin");   // 65 characters
    }

    // The names of the root that FindFiles should give for the host names in
    // `wanted` (host name -> code page 437 name), in readdir's own order.
    std::vector<std::string> inReaddirOrder(const std::map<std::string, std::string>& wanted) {
        std::vector<std::string> names;
        for (const std::string& host : ReaddirOrder(tree_.root())) {
            // Entries that are not wanted are skipped, so the expected list keeps the directory's
            // order whatever order the map has.
            if (auto it = wanted.find(host); it != wanted.end())
                names.push_back(it->second);
        }
        return names;
    }

    TempTree tree_;
};

TEST_F(FindFilesTest, NormalFilesInDirectoryOrder) {
    const std::string x64 = std::string(60, 'x') + ".bin";
    // Of the names ending in ".bin", the list lacks the hidden file, the directory and the link to
    // it, the pipe, the dangling link, the two names that code page 437 cannot express and the one
    // of 65 characters.
    EXPECT_EQ(FindFiles("*.BIN"), inReaddirOrder({{"Clock.bin", "Clock.bin"},
                                                  {"data.BIN", "data.BIN"},
                                                  {"a.b.bin", "a.b.bin"},
                                                  {"flink.bin", "flink.bin"},
                                                  {"caf\xC3\xA9.bin", "caf\x82.bin"},
                                                  {x64, x64}}));
    EXPECT_EQ(FindFiles("*.*"), inReaddirOrder({{"Clock.bin", "Clock.bin"},
                                                {"data.BIN", "data.BIN"},
                                                {"a.b.bin", "a.b.bin"},
                                                {"notes.txt", "notes.txt"},
                                                {"README", "README"},
                                                {"flink.bin", "flink.bin"},
                                                {"caf\xC3\xA9.bin", "caf\x82.bin"},
                                                {x64, x64}}));
    EXPECT_EQ(FindFiles("*."), std::vector<std::string>{"README"});
    EXPECT_EQ(FindFiles("NOTES.TXT"), std::vector<std::string>{"notes.txt"});
    // The pattern and the result are both in code page 437: 0x82 stands for the two UTF-8 bytes of
    // the host name. "CAF" folds to "caf", while 0x82 has to be the same byte on both sides.
    EXPECT_EQ(FindFiles("CAF\x82.*"), std::vector<std::string>{"caf\x82.bin"});
    EXPECT_TRUE(FindFiles("*.QRN").empty());
}

// A host name may hold control characters, which no DOS name can: chosen in
// the dialog, a line feed in it would break the line of the generated module
// that carries the binary's name and start lines of its own there.
TEST_F(FindFilesTest, NamesWithControlCharactersAreLeftOut) {
    // A second tree, which becomes the current directory in place of the fixture's; otherwise the
    // fixture's own files would turn up in the results below.
    const TempTree tree;
    for (const char* name : {"x\n\tHALT\n!.bin", "cr\r.bin", "esc\x1b[31m.bin", "del\x7f.bin",
                             "\x01start.bin", "tab\t.bin"}) {
        tree.file(name);
    }
    tree.file("plain.bin");
    EXPECT_EQ(FindFiles("*.BIN"), std::vector<std::string>{"plain.bin"});
    EXPECT_EQ(FindFiles("*.*"), std::vector<std::string>{"plain.bin"});
}

TEST_F(FindFilesTest, NameLengthLimit) {
    const std::string x64 = std::string(60, 'x') + ".bin";
    const std::string x65 = std::string(61, 'x') + ".bin";
    // Without a second argument the limit is 64 and inclusive: 60 + 4 characters pass, 61 + 4 do
    // not. A longer name is dropped whole, not cut to fit.
    EXPECT_EQ(FindFiles("X*"), std::vector<std::string>{x64});
    std::vector<std::string> longer = FindFiles("X*", 100);
    // The directory may deliver the two names in either order. Sorted, the shorter comes first,
    // because at index 60 its "." (0x2E) is below the other's "x" (0x78).
    std::sort(longer.begin(), longer.end());
    EXPECT_EQ(longer, (std::vector<std::string>{x64, x65}));
    EXPECT_TRUE(FindFiles("X*", 63).empty());
}

TEST_F(FindFilesTest, PatternNamesADriveOrDirectory) {
    const std::vector<std::string> notes = {"notes.txt"};
    const std::vector<std::string> inner = {"inner.bin"};
    // A drive letter changes nothing about where the search looks: "A:" and "C:" both lead to the
    // current directory. The results are bare file names, without the drive or directory of the
    // pattern.
    EXPECT_EQ(FindFiles("A:*.TXT"), notes);
    EXPECT_EQ(FindFiles("SUB.BIN\\*.BIN"), inner);
    EXPECT_EQ(FindFiles("sub.bin/*.bin"), inner);
    EXPECT_EQ(FindFiles("C:SUB.BIN\\*.BIN"), inner);
    EXPECT_EQ(FindFiles(".\\SUB.BIN\\..\\*.TXT"), notes);
    // A link to a directory is never listed itself, but a pattern may search through it.
    EXPECT_EQ(FindFiles("DLINK.BIN\\*.CPY"), std::vector<std::string>{"other.cpy"});

    // An absolute pattern in DOS form, made from the host path of the root; with "C:" before it,
    // it still leads to the same place.
    std::string dos_root = tree_.root();
    std::replace(dos_root.begin(), dos_root.end(), '/', '\\');
    EXPECT_EQ(FindFiles(dos_root + "\\*.TXT"), notes);
    // Both entries of this directory are plain files with names that pass every filter, so the
    // unfiltered directory order serves as the expected list.
    EXPECT_EQ(FindFiles("C:" + dos_root + "\\SUB.BIN\\*.*"),
              (std::vector<std::string>{ReaddirOrder(tree_.root() + "/Sub.bin")}));
    // The last part of the root's path, used to go up one level and come back down by name: for a
    // root "/tmp/abc" the pattern is "..\abc\*.TXT".
    const std::string base = tree_.root().substr(tree_.root().rfind('/') + 1);
    EXPECT_EQ(FindFiles("..\\" + base + "\\*.TXT"), notes);
}

TEST_F(FindFilesTest, NothingToSearchGivesAnEmptyList) {
    // In turn: an empty pattern, a missing directory without and with a drive, a directory without
    // a mask, a drive alone, a file used as a directory, and a dangling link used as one. The
    // caller gets an empty list for all of them and cannot tell them from a search without
    // matches.
    for (const char* pattern :
         {"", "NOPE\\*.*", "C:NOPE\\*.*", "SUB.BIN\\", "C:", "NOTES.TXT\\*.*", "DANGLE.BIN\\*.*"}) {
        EXPECT_TRUE(FindFiles(pattern).empty()) << "pattern: " << pattern;
    }
}

// The names are created unsorted and in mixed case, so that a search that sorted its results would
// be unlikely to agree with the directory by chance.
TEST(FindFilesOrderTest, FollowsReaddirNotSorting) {
    TempTree tree;
    for (const char* name : {"m.bin", "B.bin", "z.bin", "a.bin", "Q.bin", "c.bin", "y.bin", "k.bin",
                             "D.bin", "x.bin", "e.bin", "w.bin"}) {
        tree.file(name);
    }
    const std::vector<std::string> order = ReaddirOrder(tree.root());
    // Makes sure that the reference list holds the twelve files and nothing else, such as "." or
    // "..", before the search is compared with it.
    ASSERT_EQ(order.size(), 12u);
    EXPECT_EQ(FindFiles("*.bin"), order);
}

}  // namespace
}  // namespace platform
