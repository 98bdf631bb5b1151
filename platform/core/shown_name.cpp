// SPDX-License-Identifier: MIT
#include "platform/core/shown_name.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "platform/core/cp437.hpp"

namespace platform {
namespace {

// The characters that reorder or break a line where they stand: Unicode's
// format characters (category Cf, as of Unicode 15.1: bidirectional
// overrides and isolates, zero-width and invisible characters, tags) and the
// line and paragraph separators U+2028 and U+2029. A name holding U+202E
// would show its end backwards, and the message around it with it.
bool IsFormatOrSeparator(char32_t ch) {
    struct Range {
        char32_t first, last;
    };
    static constexpr std::array<Range, 21> kRanges{{
        {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
        {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    }};
    return std::any_of(kRanges.begin(), kRanges.end(),
                       [ch](const Range& r) { return ch >= r.first && ch <= r.last; });
}

std::string CodePoint(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "\\u{%x}", static_cast<unsigned>(ch));
    return text;
}

std::string Hex(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
}

}  // namespace

bool IsControlCodePoint(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

std::string ShownName(std::string_view arg) {
    std::string shown;
    for (std::size_t i = 0; i < arg.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> ch = platform::DecodeUtf8(arg, i);
        if (!ch) {
            shown += Hex(static_cast<unsigned char>(arg[i++]));
        } else if (IsControlCodePoint(*ch)) {
            for (std::size_t k = start; k < i; ++k)
                shown += Hex(static_cast<unsigned char>(arg[k]));
        } else if (IsFormatOrSeparator(*ch)) {
            shown += CodePoint(*ch);
        } else {
            shown.append(arg, start, i - start);
        }
    }
    return shown;
}

}  // namespace platform
