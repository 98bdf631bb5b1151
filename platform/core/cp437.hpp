// SPDX-License-Identifier: MIT
#pragma once
// Code page 437: the character set of the DOS text screen and of the names
// the user types. Every byte has a glyph; bytes 1 to 31 and 127 are drawn as
// their symbols (smileys, arrows, ...), byte 0 as a blank.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character that shows the glyph of a code page 437 byte.
char32_t Cp437ToUnicode(std::uint8_t byte);

// The code page 437 byte whose glyph is the given character, if there is one.
// Printable ASCII maps to itself; control characters map to nothing.
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// UTF-8 for a string of code page 437 bytes (host file names, test output).
std::string Cp437ToUtf8(std::string_view bytes);

// Code page 437 bytes for a UTF-8 string; nullopt when the text is not valid
// UTF-8 or holds a character that code page 437 cannot show.
std::optional<std::string> Utf8ToCp437(std::string_view utf8);

// The UTF-8 character at text[i], moving i past it; nullopt, i unmoved,
// where the bytes are no UTF-8: a stray or missing continuation byte, an
// overlong form, a surrogate or a value beyond U+10FFFF.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i);

// Appends the UTF-8 encoding of a character.
void AppendUtf8(std::string& out, char32_t ch);

}  // namespace platform
