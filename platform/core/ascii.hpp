// SPDX-License-Identifier: MIT
#pragma once
// ASCII character rules: letters and their case, control characters. Bytes of
// 128 and above (code page 437 or UTF-8) are no letters, no controls, and are
// compared as they are.

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace platform {

// A one-byte character type: char, signed char, unsigned char.
template <typename C>
concept ByteCharacter = std::is_integral_v<C> && sizeof(C) == 1;

template <ByteCharacter C>
constexpr bool IsAsciiLetter(C c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <ByteCharacter C>
constexpr C AsciiUpper(C c) {
    return (c >= 'a' && c <= 'z') ? static_cast<C>(c - 'a' + 'A') : c;
}

// 0 to 31 and 127 (DEL).
template <ByteCharacter C>
constexpr bool IsControlCharacter(C c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

constexpr bool HasControlCharacter(std::string_view text) {
    for (const char c : text) {
        if (IsControlCharacter(c))
            return true;
    }
    return false;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiUpper(a[i]) != AsciiUpper(b[i]))
            return false;
    }
    return true;
}

}  // namespace platform
