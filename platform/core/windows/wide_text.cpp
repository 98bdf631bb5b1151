// SPDX-License-Identifier: MIT
#include "platform/core/windows/wide_text.hpp"

#include <windows.h>

namespace platform {

// Converts text between UTF-8 and UTF-16 and builds file names for the wide Win32 calls on top of
// that. Both conversions ask the system for the length first, then fill a string of exactly that
// size. WidePath widens its name and turns to AbsoluteWidePath only when the name is too long for
// the plain form.
std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view utf16) {
    if (utf16.empty())
        return {};
    const int size = static_cast<int>(utf16.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::wstring AbsoluteWidePath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    // On success the second call counts without the terminating zero, so length is below needed;
    // needed or more means the path outgrew the buffer between the calls.
    if (length == 0 || length >= needed)
        return {};
    full.resize(length);
    return full;
}

std::wstring WidePath(std::string_view utf8_path) {
    std::wstring path = Widen(utf8_path);
    // The longest plain name that every call takes: CreateDirectoryW leaves
    // twelve characters of MAX_PATH for the names inside.
    constexpr std::size_t kPlainLimit = MAX_PATH - 12;
    // The limit is 260 - 12 = 248: 247 characters stay plain, 248 get the prefix.
    if (path.size() < kPlainLimit || path.rfind(LR"(\\?\)", 0) == 0)
        return path;
    const std::wstring full = AbsoluteWidePath(path);
    if (full.empty())
        return path;
    // A share loses its two leading backslashes: \\server\share\f becomes \\?\UNC\server\share\f.
    if (full.rfind(LR"(\\)", 0) == 0)
        return LR"(\\?\UNC\)" + full.substr(2);
    return LR"(\\?\)" + full;
}

}  // namespace platform
