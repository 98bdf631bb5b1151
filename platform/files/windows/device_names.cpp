// SPDX-License-Identifier: MIT
#include "platform/files/windows/device_names.hpp"

#include "platform/core/ascii.hpp"

namespace platform {
namespace {

constexpr bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, start.size()), start);
}

bool StartsWithDrive(std::string_view path) {
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':';
}

// The system's own prefixes: "\\.\" and "\\?\" (either separator), and the
// "\??\" of its native names. Gives the character after "\\", or 0.
char PrefixKind(std::string_view path) {
    if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[3]))
        return 0;
    if (IsSeparator(path[1]) && (path[2] == '.' || path[2] == '?'))
        return path[2];
    return path[1] == '?' && path[2] == '?' ? '?' : 0;
}

// A "\\?\" path that names a file by its drive, share or volume.
bool IsFilePathAfterPrefix(std::string_view rest) {
    if (StartsWithDrive(rest))
        return rest.size() == 2 || IsSeparator(rest[2]);
    if (StartsWithIgnoringAsciiCase(rest, "UNC"))
        return rest.size() > 3 && IsSeparator(rest[3]);
    return StartsWithIgnoringAsciiCase(rest, "Volume{");
}

bool IsDeviceStem(std::string_view stem) {
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (EqualsIgnoringAsciiCase(stem, device))
            return true;
    }
    if (stem.size() < 4 ||
        !(StartsWithIgnoringAsciiCase(stem, "COM") || StartsWithIgnoringAsciiCase(stem, "LPT")))
        return false;
    const std::string_view digit = stem.substr(3);
    // ¹ ² ³ in UTF-8, which Windows takes for digits in these names.
    return (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9') || digit == "\xC2\xB9" ||
           digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

}  // namespace

std::size_t LastPartStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    // "C:NUL" is NUL on drive C.
    return StartsWithDrive(path) ? 2 : 0;
}

bool IsDeviceOrStreamName(std::string_view path) {
    if (const char kind = PrefixKind(path); kind != 0) {
        if (kind == '.' || !IsFilePathAfterPrefix(path.substr(4)))
            return true;
        path.remove_prefix(4);
    }
    const std::size_t colon = path.find(':', StartsWithDrive(path) ? 2 : 0);
    if (colon != std::string_view::npos)
        return true;
    std::string_view stem = path.substr(LastPartStart(path));
    stem = stem.substr(0, stem.find('.'));
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.'))
        stem.remove_suffix(1);
    return IsDeviceStem(stem);
}

}  // namespace platform
