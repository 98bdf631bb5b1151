// SPDX-License-Identifier: MIT
#include "platform/core/windows/system_error.hpp"

#include "platform/core/system_reason.hpp"

#include <windows.h>

#include "platform/core/windows/wide_text.hpp"

namespace platform {

std::string WindowsErrorText(unsigned long code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text;
    if (length != 0 && buffer != nullptr)
        text.assign(buffer, length);
    LocalFree(buffer);
    // One line, without the full stop and line end that system texts end in.
    for (wchar_t& c : text) {
        if (c == L'\r' || c == L'\n')
            c = L' ';
    }
    while (!text.empty() && (text.back() == L' ' || text.back() == L'.'))
        text.pop_back();
    if (text.empty())
        return "Windows error " + std::to_string(code);
    return Narrow(text);
}

// On Windows the platform's calls report GetLastError's codes.
std::string SystemReason(int error) {
    if (error == kNotRegularFile)
        return "Not a regular file";
    return WindowsErrorText(static_cast<unsigned long>(error));
}

// A directory of the path that is not there is ERROR_PATH_NOT_FOUND.
bool IsMissingFile(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

}  // namespace platform
