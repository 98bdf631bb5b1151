// SPDX-License-Identifier: MIT
#include "platform/core/cp437.hpp"

#include <array>

namespace platform {
namespace {

// Converts between code page 437 bytes, Unicode characters and UTF-8 text. kLow and kHigh hold the
// characters for bytes 0 to 31 and 128 to 255; the bytes between are plain ASCII, apart from 127.
// Cp437ToUtf8 looks up each high byte and encodes it with AppendUtf8, while Utf8ToCp437 decodes
// with DecodeUtf8 and finds the byte through UnicodeToCp437. Both string functions pass values
// below 128 through unchanged, so kLow serves only direct calls of Cp437ToUnicode.
constexpr std::array<char16_t, 32> kLow = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Indexed by byte - 0x80. UnicodeToCp437 turns a position back into a byte, so the order of the
// entries is the mapping in both directions.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t byte) {
    if (byte < 0x20)
        return kLow[byte];
    // Byte 127 lies outside both tables but has a glyph, so it is caught before the ASCII range.
    if (byte == 0x7F)
        return 0x2302;
    if (byte < 0x80)
        return byte;
    return kHigh[byte - 0x80];
}

std::optional<std::uint8_t> UnicodeToCp437(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F)
        return static_cast<std::uint8_t>(ch);
    // What is left below 0x80 is a control character, 0x7F included.
    if (ch < 0x80)
        return std::nullopt;
    for (std::size_t k = 0; k < kHigh.size(); ++k) {
        if (kHigh[k] == ch)
            return static_cast<std::uint8_t>(0x80 + k);
    }
    return std::nullopt;
}

// Splits the value into six-bit groups behind a lead byte: U+00C7 gives C3 87 and U+2502 gives E2
// 94 82. The value itself is not checked.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view bytes) {
    std::string out;
    // A lower bound only: a high byte grows to two or three bytes.
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<std::uint8_t>(c);
        // Plain ASCII (control bytes included) stays as it is: this is for
        // host names, where a byte is a byte, not a glyph on the screen.
        if (b < 0x80) {
            out += c;
        } else {
            AppendUtf8(out, Cp437ToUnicode(b));
        }
    }
    return out;
}

// i must be below text.size(), since the lead byte is read unchecked.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t ch = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        ch = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        ch = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        ch = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // i + extra is the index of the last continuation byte, so it must lie inside the text.
    if (i + extra >= text.size())
        return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        ch = (ch << 6) | (next & 0x3F);
    }
    // The smallest value for each number of extra bytes: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (ch < kMin[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
        return std::nullopt;
    // Moved only after the checks have passed, which leaves i in place on failure.
    i += extra + 1;
    return ch;
}

std::optional<std::string> Utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto ch = DecodeUtf8(utf8, i);
        if (!ch)
            return std::nullopt;
        // Control characters have to bypass UnicodeToCp437, which would refuse them and so fail
        // the whole string.
        if (*ch < 0x80) {
            out += static_cast<char>(*ch);
            continue;
        }
        const auto b = UnicodeToCp437(*ch);
        if (!b)
            return std::nullopt;
        out += static_cast<char>(*b);
    }
    return out;
}

}  // namespace platform
