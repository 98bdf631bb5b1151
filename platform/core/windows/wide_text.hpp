// SPDX-License-Identifier: MIT
#pragma once
// Text between the program's UTF-8 and the UTF-16 of the Win32 calls.

#include <string>
#include <string_view>

namespace platform {

// UTF-16 for UTF-8; a byte sequence that is not UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view utf8);

// UTF-8 for UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// The name of a file as the wide Win32 calls take it. A name too long for
// the plain form (MAX_PATH) is made absolute and given the long-path prefix
// ("\\?\C:\...", "\\?\UNC\server\share\..."), under which the system takes
// it whole; a shorter one stays as it is, relative or not.
std::wstring WidePath(std::string_view utf8_path);

// The absolute form of a wide name (GetFullPathNameW); empty when the
// system cannot make one.
std::wstring AbsoluteWidePath(const std::wstring& path);

}  // namespace platform
