// SPDX-License-Identifier: MIT
#include "platform/core/ascii.hpp"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Every byte against the ASCII table: only a-z change case, only A-Z and a-z
// are letters, only 0-31 and 127 are controls; bytes of 128 and above (as
// char, negative) are none of these, whatever the byte type.
TEST(AsciiTest, EveryByteAgainstTheAsciiTable) {
    for (int b = 0; b < 256; ++b) {
        const bool lower = b >= 'a' && b <= 'z';
        const bool upper = b >= 'A' && b <= 'Z';
        const int expected_upper = lower ? b - 0x20 : b;
        const bool control = b < 0x20 || b == 0x7F;
        const auto c = static_cast<char>(b);
        const auto u = static_cast<unsigned char>(b);
        SCOPED_TRACE(b);
        EXPECT_EQ(static_cast<unsigned char>(AsciiUpper(c)), expected_upper);
        EXPECT_EQ(AsciiUpper(u), expected_upper);
        EXPECT_EQ(IsAsciiLetter(c), lower || upper);
        EXPECT_EQ(IsAsciiLetter(u), lower || upper);
        EXPECT_EQ(IsControlCharacter(c), control);
        EXPECT_EQ(IsControlCharacter(u), control);
    }
}

TEST(AsciiTest, TextHasControlCharacter) {
    EXPECT_FALSE(HasControlCharacter(""));
    EXPECT_FALSE(HasControlCharacter("CLOCK.BIN \x82\xFF"));
    EXPECT_TRUE(HasControlCharacter("CLOCK\n.BIN"));
    EXPECT_TRUE(HasControlCharacter(std::string_view("A\0B", 3)));
    EXPECT_TRUE(HasControlCharacter("END\x7F"));
}

}  // namespace
}  // namespace platform
