// SPDX-License-Identifier: MIT
#include "platform/files/windows/win32_files.hpp"

#include "platform/core/ascii.hpp"
#include "platform/core/system_reason.hpp"
#include "platform/core/windows/wide_text.hpp"

namespace platform {
namespace {

std::size_t LastPartStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    // "C:NUL" is NUL on drive C.
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
}

}  // namespace

bool IsDosDeviceName(std::string_view path) {
    std::string_view part = path.substr(LastPartStart(path));
    part = part.substr(0, part.find('.'));
    while (!part.empty() && (part.back() == ' ' || part.back() == '.'))
        part.remove_suffix(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"}) {
        if (EqualsIgnoringAsciiCase(part, device))
            return true;
    }
    if (part.size() == 4 && part[3] >= '1' && part[3] <= '9') {
        const std::string_view stem = part.substr(0, 3);
        return EqualsIgnoringAsciiCase(stem, "COM") || EqualsIgnoringAsciiCase(stem, "LPT");
    }
    return false;
}

FileHandle OpenDiskFileForReading(const std::string& host_path, int& error) {
    error = 0;
    if (host_path.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // Opening a device can act on it (a serial line or a printer): the name
    // is refused before it is opened.
    if (IsDosDeviceName(host_path)) {
        error = kNotRegularFile;
        return nullptr;
    }
    // Backup semantics opens a directory too, so that it is told apart
    // rather than failing for another reason.
    HANDLE opened = CreateFileW(WidePath(host_path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        error = static_cast<int>(GetLastError());
        return nullptr;
    }
    FileHandle file(opened);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(opened) != FILE_TYPE_DISK) {
        error = kNotRegularFile;
        return nullptr;
    }
    if (!GetFileInformationByHandle(opened, &info)) {
        error = static_cast<int>(GetLastError());
        return nullptr;
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    return file;
}

std::optional<FileIdentity> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return FileIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOfPath(const std::string& host_path) {
    if (host_path.empty() || IsDosDeviceName(host_path))
        return std::nullopt;
    HANDLE opened = CreateFileW(WidePath(host_path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const FileHandle file(opened);
    if (GetFileType(opened) != FILE_TYPE_DISK)
        return std::nullopt;
    return IdentityOf(opened);
}

std::wstring FullPath(const std::wstring& path) {
    std::wstring full = AbsoluteWidePath(path);
    return full.empty() ? path : full;
}

std::string FinalPath(HANDLE file) {
    const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    if (needed == 0)
        return {};
    std::wstring path(needed, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), needed, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= needed)
        return {};
    path.resize(length);
    return Narrow(path);
}

}  // namespace platform
