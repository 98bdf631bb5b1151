// SPDX-License-Identifier: MIT
#include <windows.h>

#include <memory>

#include "platform/core/ascii.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/windows/wide_text.hpp"
#include "platform/files/dir_search.hpp"
#include "platform/files/host_path.hpp"

namespace platform {
namespace {

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// A symbolic link counts when it leads to a file on a disk: the file it
// names is opened (which follows the link) and looked at.
bool LeadsToDiskFile(const std::wstring& path) {
    HANDLE opened = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return false;
    const FileHandle file(opened);
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(opened) == FILE_TYPE_DISK && GetFileInformationByHandle(opened, &info) &&
           !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The directory's own order, as FindNextFileW delivers it. Hidden and
// system files are left out as a DOS search for normal files leaves them
// out, and so are names that start with ".", as elsewhere.
std::vector<std::string> FindFiles(std::string_view pattern, std::size_t max_name_length) {
    std::vector<std::string> names;
    if (pattern.empty())
        return names;

    const std::string_view dos_dir = PatternDirectory(pattern);
    const std::string_view mask = pattern.substr(dos_dir.size());
    if (mask.empty())
        return names;
    // "libs\" and "C:" take the "*" as they stand; a bare mask searches the
    // current directory.
    const std::string dir = dos_dir.empty() ? std::string(".\\") : HostPath(dos_dir);

    WIN32_FIND_DATAW found{};
    const HANDLE first = FindFirstFileExW(WidePath(dir + "*").c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, 0);
    if (first == INVALID_HANDLE_VALUE)
        return names;
    const FindHandle search(first);
    do {
        const std::wstring_view host_name = found.cFileName;
        if (host_name.empty() || host_name.front() == L'.')
            continue;
        constexpr DWORD kNotNormal = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DEVICE;
        if (found.dwFileAttributes & kNotNormal)
            continue;
        std::optional<std::string> name = Utf8ToCp437(Narrow(host_name));
        if (!name || name->size() > max_name_length || HasControlCharacter(*name))
            continue;
        if (!MatchesDosMask(mask, *name))
            continue;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
            !LeadsToDiskFile(WidePath(dir + Narrow(host_name))))
            continue;
        names.push_back(std::move(*name));
    } while (FindNextFileW(search.get(), &found));
    return names;
}

}  // namespace platform
