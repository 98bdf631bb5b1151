// SPDX-License-Identifier: MIT
// Paths longer than PATH_MAX, walked one directory at a time by every name:
// the inputs, the lookup without regard to case and the module.

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <string>
#include <vector>

#include "platform/core/system_reason.hpp"
#include "platform/files/file_replacement.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/input_file.hpp"
#include "platform/files/tests/temp_tree.hpp"
#include "tests/support/deep_path.hpp"

namespace platform {
namespace {

using Names = std::vector<std::string>;

std::string Capitals(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

class LongPathTest : public ::testing::Test {
  protected:
    void SetUp() override { deep_.write("X.BIN", "XPK bytes"); }
    testing::TempTree tree_;
    test_support::DeepPath deep_{tree_.root(), 5025};
    const std::string& p_ = deep_.relative();
};

// Every part of the path, typed in capitals, is found without regard to
// case; what is not there stays as typed.
TEST_F(LongPathTest, TheLookupWithoutRegardToCaseWalksEveryPart) {
    ASSERT_EQ(p_.size(), 5025u);
    ASSERT_GT(p_.size(), static_cast<std::size_t>(PATH_MAX));
    struct Case {
        std::string typed;
        std::string host;
    };
    const std::vector<Case> cases{
        {p_ + "X.BIN", p_ + "X.BIN"},
        {p_ + "x.bin", p_ + "X.BIN"},
        {Capitals(p_) + "x.bin", p_ + "X.BIN"},
        {Capitals(p_) + "NEW.QRN", p_ + "NEW.QRN"},
        {Capitals(p_) + "NEW\\X.QRN", p_ + "NEW/X.QRN"},
        {Capitals(p_) + "..\\" + Capitals(p_.substr(p_.size() - 5)) + "X.BIN",
         p_ + "../" + p_.substr(p_.size() - 5) + "X.BIN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(c.typed.size() - 20));
        EXPECT_TRUE(HostPath(c.typed) == c.host);
    }
}

TEST_F(LongPathTest, InputsAreOpenedAndRead) {
    for (const std::string& typed : {p_ + "X.BIN", Capitals(p_) + "x.bin"}) {
        InputFile file = InputFile::open(HostPath(typed));
        ASSERT_TRUE(file.isOpen()) << SystemReason(file.error());
        std::string bytes;
        EXPECT_TRUE(file.readText(bytes).done());
        EXPECT_EQ(bytes, "XPK bytes");
    }
    EXPECT_EQ(InputFile::open(p_ + "MISSING.BIN").error(), ENOENT);
    EXPECT_EQ(InputFile::open(p_).error(), EISDIR);
}

// The module typed in another case replaces the file that is there; no
// second file appears beside it, and the input is known under any spelling.
TEST_F(LongPathTest, TheModuleReplacesTheFileOfAnyCase) {
    deep_.write("DEEP.QRN", "old");
    const InputFile input = InputFile::open(HostPath(Capitals(p_) + "x.bin"));
    ASSERT_TRUE(input.isOpen());
    const FileIdentity inputs[] = {input.identity()};
    FileReplacement file;
    ASSERT_TRUE(file.open(HostPath(Capitals(p_) + "deep.qrn"), inputs).done());
    file.write("new");
    ASSERT_TRUE(file.commit().done());
    EXPECT_EQ(deep_.read("DEEP.QRN"), "new");
    EXPECT_EQ(deep_.names(), (Names{"DEEP.QRN", "X.BIN"}));
    EXPECT_EQ(file.open(HostPath(p_ + "x.bin"), inputs).end, ReplacementEnd::IsProtected);
    EXPECT_EQ(deep_.read("X.BIN"), "XPK bytes");
}

}  // namespace
}  // namespace platform
