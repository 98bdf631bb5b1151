// SPDX-License-Identifier: MIT
#pragma once
// The Win32 side of the conversion's files: inputs that are files on a
// disk and nothing else, the identity of a file under any of its names, and
// a file replaced only once its successor is complete.

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
// An open file handle, closed when it goes; null for none.
using FileHandle = std::unique_ptr<void, HandleCloser>;

// True when the last part of a name is a DOS device (CON, PRN, AUX, NUL,
// COM1 to COM9, LPT1 to LPT9), in any case, with or without an extension or
// trailing blanks and dots: Windows opens the device for such a name in any
// directory.
bool IsDosDeviceName(std::string_view path);

// Opens a host path for reading. Null, with the reason in GetLastError,
// unless it is a file on a disk: a directory, a device name, a console, a
// pipe or anything else that is no disk file is refused before a byte is
// read from it.
FileHandle OpenDiskFileForReading(const std::string& host_path);

// A file as the system tells it apart from every other: its volume and its
// index there, the same under every name it has (a short 8.3 name, the
// long-path form, a hard link, a path through a junction or a symbolic
// link).
struct FileIdentity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

std::optional<FileIdentity> IdentityOf(HANDLE file);
// Of the file the path names, its links followed; nullopt when there is none.
std::optional<FileIdentity> IdentityOfPath(const std::string& host_path);

// A new file beside a target, put in place of the target only by commit.
// Until then an existing target is as it was; a temporary file that is
// dropped (failure, exception, discard) is removed, and so is one left at
// Ctrl-C, Ctrl-Break or when the console closes (it is registered with the
// exit clean-up). An existing target keeps its attributes: it is replaced
// with ReplaceFileW; a new one is put in place with MoveFileExW.
class FileReplacement {
  public:
    FileReplacement() = default;
    ~FileReplacement() { discard(); }
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the temporary file for the target (a host path). False, with
    // the reason in error(), when no file can be created there, or the
    // target is a directory, a device or a read-only file.
    bool create(const std::string& target);
    // Appends bytes as they are. False when a write fails.
    bool write(std::string_view bytes);
    // Flushes the temporary file to disk, closes it and puts it in place of
    // the target. before_rename runs right before that: the last moment at
    // which the program may still end (it may throw) and leave the target
    // as it was. False on any failure; the temporary file is then removed
    // and the target untouched.
    bool commit(const std::function<void()>& before_rename = {});
    // Closes and removes the temporary file, if there is one.
    void discard() noexcept;

    // The Win32 error of the step that failed; 0 when none did.
    DWORD error() const { return error_; }
    const std::string& temporaryPath() const { return temp_path_; }

  private:
    bool fail();

    std::string target_;
    std::string temp_path_;
    FileHandle file_;
    bool target_exists_ = false;
    DWORD target_attributes_ = 0;
    DWORD error_ = 0;
};

}  // namespace platform
