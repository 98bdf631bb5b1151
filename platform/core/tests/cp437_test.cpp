// SPDX-License-Identifier: MIT
#include "platform/core/cp437.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace platform {
namespace {

std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        bytes += static_cast<char>(b);
    return bytes;
}

TEST(Cp437Test, EveryByteHasItsOwnGlyph) {
    // Byte 0 shows as a blank, like byte 32; every other byte is distinct.
    std::set<char32_t> seen;
    for (int b = 1; b < 256; ++b) {
        seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(b)));
    }
    EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437Test, PrintableAndHighBytesRoundTrip) {
    for (int b = 0x20; b < 256; ++b) {
        if (b == 0x7F)
            continue;
        const auto byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(byte)), byte) << "byte " << b;
    }
    for (char32_t control = 0; control < 0x20; ++control) {
        EXPECT_FALSE(UnicodeToCp437(control)) << "U+" << std::hex << unsigned(control);
    }
    EXPECT_FALSE(UnicodeToCp437(0x7F));
}

TEST(Cp437Test, StringsOfAllBytesRoundTripThroughUtf8) {
    const std::string bytes = AllBytes();
    const std::string utf8 = Cp437ToUtf8(bytes);
    EXPECT_EQ(utf8.substr(0, 128), bytes.substr(0, 128));  // ASCII stays as it is
    EXPECT_EQ(Utf8ToCp437(utf8), bytes);
}

TEST(Cp437Test, KnownGlyphs) {
    struct Case {
        std::uint8_t byte;
        char32_t ch;
        const char* utf8;
    };
    const Case cases[] = {
        {0xDB, 0x2588, "\xE2\x96\x88"},  // full block
        {0xDC, 0x2584, "\xE2\x96\x84"},  // lower half block
        {0xCD, 0x2550, "\xE2\x95\x90"},  // double horizontal line
        {0xFB, 0x221A, "\xE2\x88\x9A"},  // check mark (square root)
        {0x80, 0x00C7, "\xC3\x87"},      // Ç
        {0x82, 0x00E9, "\xC3\xA9"},      // é
        {0xFF, 0x00A0, "\xC2\xA0"},      // no-break space
        {0x41, 0x0041, "A"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cp437ToUnicode(c.byte), c.ch) << "byte " << int(c.byte);
        EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.byte))), c.utf8);
        EXPECT_EQ(Utf8ToCp437(c.utf8), std::string(1, static_cast<char>(c.byte)));
    }
    EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
    EXPECT_EQ(Cp437ToUnicode(0x01), 0x263Au);  // smiley
    EXPECT_EQ(Cp437ToUnicode(0x1B), 0x2190u);  // left arrow
    EXPECT_EQ(Cp437ToUnicode(0x7F), 0x2302u);  // house
}

TEST(Cp437Test, MalformedOrUnmappableUtf8IsRefused) {
    const char* refused[] = {
        "\x80",                  // continuation byte alone
        "\xC3",                  // cut short at the end
        "ab\xE2\x94",            // cut short at the end
        "\xC3\x28",              // continuation missing
        "\xC0\xAF",              // overlong "/"
        "\xE0\x80\xAF",          // overlong "/"
        "\xED\xA0\x80",          // surrogate
        "\xF4\x90\x80\x80",      // beyond U+10FFFF
        "\xF8\x88\x80\x80\x80",  // five-byte form
        "\xFF",
        "\xE6\x97\xA5",      // well-formed, but code page 437 has no such glyph
        "\xF0\x9F\x98\x80",  // likewise
    };
    for (const char* text : refused) {
        EXPECT_FALSE(Utf8ToCp437(text)) << "text: " << testing::PrintToString(std::string(text));
    }
    EXPECT_EQ(Utf8ToCp437(""), "");
}

TEST(Cp437Test, AppendUtf8AtEncodingBoundaries) {
    struct Case {
        char32_t ch;
        std::string utf8;
    };
    const Case cases[] = {
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        std::string out = "x";
        AppendUtf8(out, c.ch);
        EXPECT_EQ(out, "x" + c.utf8) << "U+" << std::hex << unsigned(c.ch);
    }
}

}  // namespace
}  // namespace platform
