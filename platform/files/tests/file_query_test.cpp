// SPDX-License-Identifier: MIT
#include "platform/files/file_query.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/files/tests/temp_tree.hpp"

namespace platform {
namespace {

TEST(IsValidPathNameTest, Examples) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"OUT.QRN", true},
        {"C:OUT.QRN", true},
        {"c:out.qrn", true},
        {"..\\OUT.QRN", true},
        {"\\APP\\OUT.QRN", true},
        {"C:\\APP\\OUT.QRN", true},
        {"OUT", true},
        {"OUT.", true},
        {".", true},
        {"..", true},
        {"C:", true},
        {"OUT.QRNX", false},
        {"A.B.QRN", false},
        {"OUT.QRN\\", false},
        {"OUT?.QRN", false},
        {"AB:OUT.QRN", false},
        {"1:OUT.QRN", false},
        {":OUT.QRN", false},
        {"C::OUT", false},
        {"\\", false},
        {"C:\\", false},
        {"", false},
        // Parts of up to 13 characters, wherever they stand.
        {"ABCDEFGHI.QRN", true},
        {"ABCDEFGHIJ.QRN", false},
        {"ABCDEFGHIJKLM", true},
        {"ABCDEFGHIJKLMN", false},
        {"ABCDEFGHIJKLM\\ABCDEFGHI.QRN", true},
        {"X\\ABCDEFGHIJ.QRN", false},
        {"ABCDEFGHIJ.QRN\\X", false},
        // The drive belongs to the first part: it stands before any backslash.
        {"C:ABCDEFGHIJK", true},
        {"C:ABCDEFGH.QRN", false},
        {"C:\\ABCDEFGHI.QRN", true},
        // Dots: one per part, or a part ending in two dots in a row.
        {"..\\..\\OUT.QRN", true},
        {"A..\\OUT.QRN", true},
        {"A..", true},
        {"...", false},
        {"A..B", false},
        {"A.B..", false},
        {"DIR.EXT\\OUT.QRN", true},
        {"DIR.EXTN\\OUT.QRN", false},
        {"A.B\\C.D", true},
        // Only the text before the first blank counts, unless it leads.
        {"OUT.QRN ?*", true},
        {"MY FILE.QRNX", true},
        {" OUT.QRN", false},
        {"  ", false},
        // Other characters are allowed, those above 127 included.
        {"!#$%&'()-@^_", true},
        {"{}~`.QRN", true},
        {"\x82\xDB\xFF.QRN", true},
        // "/" separates parts as "\" does.
        {"SUB/OUT.QRN", true},
        {"C:/APP/OUT.QRN", true},
        {"../OUT.QRN", true},
        {"..\\LIB/OUT.QRN", true},
        {"ABCDEFGHIJKLM/ABCDEFGHI.QRN", true},
        {"X/ABCDEFGHIJ.QRN", false},
        {"DIR.EXT/OUT.QRN", true},
        {"A.B/C.D.E", false},
        {"OUT.QRN/", false},
        {"/", false},
        {"C:/", false},
        {"SUB\\/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidPathName(c.name), c.valid) << "name: \"" << c.name << '"';
    }
}

TEST(IsValidPathNameTest, ForbiddenCharacters) {
    for (const char c : std::string("\"*+,;<=>?[]|")) {
        EXPECT_FALSE(IsValidPathName(std::string("OU") + c + "T.QRN")) << "character: " << c;
        EXPECT_FALSE(IsValidPathName(std::string("DIR\\OUT.QR") + c)) << "character: " << c;
    }
}

TEST(IsValidPathNameTest, LengthLimitIsSixtyThree) {
    // Seven parts of 8 characters joined by backslashes: 62 characters.
    std::string base;
    for (int i = 0; i < 7; ++i)
        base += (i ? "\\" : "") + std::string("ABCDEFGH");
    ASSERT_EQ(base.size(), 62u);
    EXPECT_TRUE(IsValidPathName(base + "X"));
    EXPECT_FALSE(IsValidPathName(base + "XY"));
    EXPECT_FALSE(IsValidPathName(base + "XYZ"));
    // A blank past the 64th character no longer cuts the name short.
    EXPECT_FALSE(IsValidPathName(base + "XY OUT"));
    EXPECT_TRUE(IsValidPathName(base + "X OUT"));
}

// Files through host names; a directory is no file, under any name or link.
TEST(FileExistsTest, FilesThroughHostNames) {
    testing::TempTree tree;
    tree.file("clock.bin");
    tree.dir("Sub");
    tree.file("Sub/Inner.cpy");
    tree.dir("my");
    tree.file("my mod.qrn");
    tree.file(" lead.bin");
    tree.link("Sub", "dirlink");
    tree.link("clock.bin", "filelink");
    tree.link("missing", "dangling");
    const std::string sixty_four = std::string(60, 'A') + ".BIN";
    tree.file(sixty_four);

    struct Case {
        std::string name;
        bool exists;
    };
    const Case cases[] = {
        {"clock.bin", true},
        {"CLOCK.BIN", true},
        {"C:CLOCK.BIN", true},
        {"SUB", false},
        {"sub\\inner.CPY", true},
        {"SUB/INNER.CPY", true},
        {"SUB\\", false},
        {"C:", false},
        {".", false},
        {"DIRLINK", false},
        {"FILELINK", true},
        {"DANGLING", false},
        // The whole name is looked up, blanks and all, as the driver opens it.
        {"my mod.qrn", true},
        {"MY", false},
        {"MY MOD.QRN", true},
        {"MY FILE.BIN", false},
        {"my new.qrn", false},
        {"CLOCK.BIN trailing words", false},
        {" CLOCK.BIN", false},
        {" lead.bin", true},
        {" LEAD.BIN", true},
        {"", false},
        {"NOPE.BIN", false},
        {"SUB\\NOPE.CPY", false},
        {"CLOCK.BIN\\X", false},
        {sixty_four, true},
        {sixty_four + "IGNORED", true},
        {sixty_four + " IGNORED", true},
        {std::string(59, 'A') + ".BINX", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileExists(c.name), c.exists) << "name: \"" << c.name << '"';
    }
}

}  // namespace
}  // namespace platform
