// SPDX-License-Identifier: MIT
#include "platform/files/windows/win32_files.hpp"

#include <winternl.h>

#include <vector>

#include "platform/core/system_reason.hpp"
#include "platform/core/windows/wide_text.hpp"

namespace platform {

FileHandle OpenDiskFileForReading(const std::string& host_path, int& error) {
    error = 0;
    if (host_path.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return nullptr;
    }
    // Opening a device can act on it (a serial line or a printer): the name
    // is refused before it is opened.
    if (IsDeviceOrStreamName(host_path)) {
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
    if (host_path.empty() || IsDeviceOrStreamName(host_path))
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

namespace {

// The name of the object that the handle holds, when it is a name of the
// DOS namespace ("\??\C:\...", "\??\UNC\..."), in the long-path form;
// empty otherwise. Under wine, GetFinalPathNameByHandleW gives no name
// longer than MAX_PATH, and this one is the same name.
std::wstring DosObjectName(HANDLE file) {
    // Looked up rather than linked, so that the program needs no DLL of its
    // own for it.
    using QueryObject = NTSTATUS(NTAPI*)(HANDLE, OBJECT_INFORMATION_CLASS, PVOID, ULONG, PULONG);
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const auto query = ntdll == nullptr
                           ? nullptr
                           : reinterpret_cast<QueryObject>(reinterpret_cast<void (*)()>(
                                 GetProcAddress(ntdll, "NtQueryObject")));
    if (query == nullptr)
        return {};
    std::vector<char> buffer(sizeof(OBJECT_NAME_INFORMATION) + 65536);
    ULONG length = 0;
    if (query(file, ObjectNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()),
              &length) != 0)
        return {};
    const auto* info = reinterpret_cast<const OBJECT_NAME_INFORMATION*>(buffer.data());
    const std::wstring_view name(info->Name.Buffer, info->Name.Length / sizeof(wchar_t));
    constexpr std::wstring_view kDos = LR"(\??\)";
    const std::wstring_view rest = name.starts_with(kDos) ? name.substr(kDos.size()) : L"";
    const bool drive = rest.size() >= 3 && rest[1] == L':' && rest[2] == L'\\';
    if (!drive && !rest.starts_with(LR"(UNC\)"))
        return {};
    return LR"(\\?\)" + std::wstring(rest);
}

}  // namespace

std::string FinalPath(HANDLE file) {
    const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, FILE_NAME_NORMALIZED);
    std::wstring path(needed, L'\0');
    const DWORD length =
        needed == 0 ? 0
                    : GetFinalPathNameByHandleW(file, path.data(), needed, FILE_NAME_NORMALIZED);
    if (length == 0 || length >= needed)
        return Narrow(DosObjectName(file));
    path.resize(length);
    return Narrow(path);
}

}  // namespace platform
