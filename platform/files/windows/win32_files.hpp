// SPDX-License-Identifier: MIT
#pragma once
// The Win32 side of the files the program reads and replaces: inputs that
// are files on a disk and nothing else, and the identity of a file under
// any of its names.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/file_identity.hpp"
#include "platform/files/windows/device_names.hpp"

namespace platform {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
// An open file handle, closed when it goes; null for none.
using FileHandle = std::unique_ptr<void, HandleCloser>;

// Every kind of sharing: the program's own opens stand in no one's way.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens a host path for reading. Null unless it is a file on a disk, with
// the reason in error: GetLastError's code, or kNotRegularFile for a device
// or stream name (IsDeviceOrStreamName), a console, a pipe or anything else
// that is no disk file, which is refused before a byte is read from it (a
// name of a device or stream before it is even opened). A directory is refused as access denied, as
// Windows refuses it.
FileHandle OpenDiskFileForReading(const std::string& host_path, int& error);

// The volume and the file's index there: the same under every name a file
// has (a short 8.3 name, the long-path form, a hard link, a path through a
// junction or a symbolic link).
std::optional<FileIdentity> IdentityOf(HANDLE file);
// Of the file the path names, its links followed; nullopt when there is
// none, or it is no file on a disk.
std::optional<FileIdentity> IdentityOfPath(const std::string& host_path);

// The absolute form of a wide name (GetFullPathNameW), for the calls that
// take no other: wine's ReplaceFileW refuses a relative one.
std::wstring FullPath(const std::wstring& path);

// The name that an open file has, its links followed and its case as the
// directory holds it, in the long-path form ("\\?\C:\...", "\\?\UNC\...");
// empty when the system does not tell.
std::string FinalPath(HANDLE file);

}  // namespace platform
