// SPDX-License-Identifier: MIT
#include "platform/files/host_path.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/ascii.hpp"
#include "platform/files/tests/temp_tree.hpp"

namespace platform {
namespace {

using testing::ReaddirOrder;
using testing::TempTree;

class HostPathTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tree_.file("clock.bin");
        tree_.dir("lib");
        tree_.file("lib/Clock.bin");
        tree_.file(" lead.txt");
        tree_.file("caf\xC3\xA9.bin");  // café.bin in UTF-8
        tree_.file("Twin.txt");
        tree_.file("TWIN.TXT");
    }
    TempTree tree_;
};

TEST_F(HostPathTest, TranslatesSeparatorsDrivesAndCase) {
    struct Case {
        const char* typed;
        const char* host;
    };
    const Case cases[] = {
        {"", ""},
        {"clock.bin", "clock.bin"},
        {"CLOCK.BIN", "clock.bin"},
        {"Clock.Bin", "clock.bin"},
        {"LIB\\CLOCK.BIN", "lib/Clock.bin"},
        {"lib/clock.bin", "lib/Clock.bin"},
        {"C:CLOCK.BIN", "clock.bin"},
        {"c:lib\\clock.bin", "lib/Clock.bin"},
        {"C:", "."},
        {"1:CLOCK.BIN", "1:CLOCK.BIN"},  // not a drive letter
        {".\\CLOCK.BIN", "./clock.bin"},
        {"LIB\\..\\CLOCK.BIN", "lib/../clock.bin"},
        {"LIB\\", "lib/"},
        {"LIB\\\\CLOCK.BIN", "lib//Clock.bin"},
        // Leading blanks belong to the name.
        {" LEAD.TXT", " lead.txt"},
        {"LEAD.TXT", "LEAD.TXT"},
        // Code page 437 0x82 is é; only ASCII letters fold.
        {"caf\x82.bin", "caf\xC3\xA9.bin"},
        {"CAF\x82.BIN", "caf\xC3\xA9.bin"},
        // An exact match wins over another spelling.
        {"Twin.txt", "Twin.txt"},
        {"TWIN.TXT", "TWIN.TXT"},
        // What is not found stays as typed, from that part on.
        {"NEW.QRN", "NEW.QRN"},
        {"LIB\\NEW\\X.QRN", "lib/NEW/X.QRN"},
        {"NOPE\\CLOCK.BIN", "NOPE/CLOCK.BIN"},
        {"CLOCK.BIN\\X", "clock.bin/X"},
        {"\x80\\X.QRN", "\xC3\x87/X.QRN"},  // 0x80 is Ç; not there
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostPath(c.typed), c.host) << "typed: " << c.typed;
    }
}

TEST_F(HostPathTest, AbsoluteNamesWithAndWithoutDrive) {
    std::string dos_root = tree_.root();
    std::replace(dos_root.begin(), dos_root.end(), '/', '\\');
    EXPECT_EQ(HostPath(dos_root + "\\LIB\\CLOCK.BIN"), tree_.root() + "/lib/Clock.bin");
    EXPECT_EQ(HostPath("C:" + dos_root + "\\LIB\\CLOCK.BIN"), tree_.root() + "/lib/Clock.bin");
    EXPECT_EQ(HostPath("C:" + dos_root + "\\NEW.QRN"), tree_.root() + "/NEW.QRN");
    EXPECT_EQ(HostPath("\\"), "/");
}

TEST_F(HostPathTest, SeveralCaselessMatchesGiveTheFirstTheDirectoryDelivers) {
    tree_.dir("many");
    for (const char* name : {"mIx.txt", "Mix.txt", "miX.txt", "MIx.txt"}) {
        tree_.file(std::string("many/") + name);
    }
    const std::vector<std::string> order = ReaddirOrder(tree_.root() + "/many");
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(HostPath("MANY\\MIX.TXT"), "many/" + order.front());
    // A spelling that exists is taken as it is, wherever it stands.
    EXPECT_EQ(HostPath("MANY\\" + order.back()), "many/" + order.back());
}

TEST(NameCompareTest, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(EqualsIgnoringAsciiCase("Clock.BIN", "cLOCK.bin"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("clock.bin", "clock.bi"));
    EXPECT_FALSE(EqualsIgnoringAsciiCase("\x82", "\x90"));  // é and É differ
    EXPECT_FALSE(EqualsIgnoringAsciiCase("@", "`"));        // 0x40 vs 0x60
    EXPECT_FALSE(EqualsIgnoringAsciiCase("[", "{"));
}

}  // namespace
}  // namespace platform
