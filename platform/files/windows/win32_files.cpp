// SPDX-License-Identifier: MIT
#include "platform/files/windows/win32_files.hpp"

#include <random>

#include "platform/core/ascii.hpp"
#include "platform/core/exit_cleanup.hpp"
#include "platform/core/windows/wide_text.hpp"

namespace platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::size_t LastPartStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    // "C:NUL" is NUL on drive C.
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
}

// The directory part of a path as written, separator included ("" for a
// bare name, "C:" for a name on a drive's current directory).
std::string DirectoryOf(const std::string& path) {
    return path.substr(0, LastPartStart(path));
}

// The absolute form of a wide name, for the calls that take no other
// (wine's ReplaceFileW refuses a relative one).
std::wstring FullPath(const std::wstring& path) {
    const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    full.resize(length);
    return full;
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

FileHandle OpenDiskFileForReading(const std::string& host_path) {
    if (host_path.empty() || IsDosDeviceName(host_path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // Backup semantics opens a directory too, so that it is told apart
    // rather than failing for another reason.
    HANDLE opened = CreateFileW(WidePath(host_path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE)
        return nullptr;
    FileHandle file(opened);
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(opened) != FILE_TYPE_DISK || !GetFileInformationByHandle(opened, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

std::optional<FileIdentity> IdentityOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return std::nullopt;
    return FileIdentity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOfPath(const std::string& host_path) {
    if (host_path.empty())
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

bool FileReplacement::fail() {
    error_ = GetLastError();
    if (error_ == 0)
        error_ = ERROR_GEN_FAILURE;
    discard();
    return false;
}

bool FileReplacement::create(const std::string& target) {
    discard();
    error_ = 0;
    target_exists_ = false;
    target_ = target;
    if (target.empty() || LastPartStart(target) == target.size()) {
        SetLastError(ERROR_INVALID_NAME);
        return fail();
    }
    if (IsDosDeviceName(target)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return fail();
    }
    const std::wstring wide_target = WidePath(target);
    // Only a file on a disk that may be written is replaced; its links are
    // followed, so that the file they name is the one replaced.
    HANDLE existing = CreateFileW(wide_target.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const FileHandle file(existing);
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileType(existing) != FILE_TYPE_DISK ||
            !GetFileInformationByHandle(existing, &info) ||
            (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
            SetLastError(ERROR_ACCESS_DENIED);
            return fail();
        }
        target_exists_ = true;
        target_attributes_ = info.dwFileAttributes;
        // The name the file has, its case kept and its links followed: that
        // file is replaced, whatever the spelling, and a link to it stays.
        const DWORD needed = GetFinalPathNameByHandleW(existing, nullptr, 0, FILE_NAME_NORMALIZED);
        if (needed > 0) {
            std::wstring final_path(needed, L'\0');
            const DWORD length = GetFinalPathNameByHandleW(existing, final_path.data(), needed,
                                                           FILE_NAME_NORMALIZED);
            if (length > 0 && length < needed) {
                final_path.resize(length);
                target_ = Narrow(final_path);
            }
        }
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return fail();
    }

    // A hidden name beside the target: ".NAME." and six random letters or
    // digits. The name is registered before the file exists, so that no
    // Ctrl-C can come between the two and leave it behind.
    std::string name = target_.substr(LastPartStart(target_));
    if (name.size() > 200)
        name.resize(200);
    const std::string prefix = DirectoryOf(target_) + "." + name + ".";
    std::minstd_rand random(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[random() % (sizeof kLetters - 1)];
        if (!RegisterExitCleanup(candidate.c_str())) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return fail();
        }
        // Others may read it meanwhile, and the exit clean-up may remove
        // its name while it stands open.
        HANDLE created = CreateFileW(WidePath(candidate).c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (created != INVALID_HANDLE_VALUE) {
            file_.reset(created);
            temp_path_ = std::move(candidate);
            return true;
        }
        const DWORD error = GetLastError();
        UnregisterExitCleanup(candidate.c_str());
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            SetLastError(error);
            return fail();
        }
    }
    return fail();
}

bool FileReplacement::write(std::string_view bytes) {
    if (!file_)
        return false;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file_.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
            return fail();
        bytes.remove_prefix(written);
    }
    return true;
}

bool FileReplacement::commit(const std::function<void()>& before_rename) {
    if (!file_)
        return false;
    if (!FlushFileBuffers(file_.get()))
        return fail();
    // A new file is a plain file from its first moment in place; one that
    // replaces another has that file's attributes. ReplaceFileW would copy
    // them, but not everywhere (not under wine): they are given here.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = target_exists_ ? target_attributes_ : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic))
        return fail();
    if (!CloseHandle(file_.release()))
        return fail();
    if (before_rename)
        before_rename();
    const std::wstring wide_target = FullPath(WidePath(target_));
    const std::wstring wide_temp = FullPath(WidePath(temp_path_));
    bool placed = false;
    if (target_exists_) {
        // Held open by a program that lets no one delete it (an editor, a
        // virus scanner), it cannot be replaced: told before ReplaceFileW
        // tries, which would leave a file of its own behind in some systems.
        HANDLE probe = CreateFileW(wide_target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
            return fail();
        if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
        placed = ReplaceFileW(wide_target.c_str(), wide_temp.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        // Gone meanwhile: then it is a new file after all.
        if (!placed && GetLastError() != ERROR_FILE_NOT_FOUND)
            return fail();
    }
    if (!placed && !MoveFileExW(wide_temp.c_str(), wide_target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail();
    UnregisterExitCleanup(temp_path_.c_str());
    temp_path_.clear();
    return true;
}

void FileReplacement::discard() noexcept {
    file_.reset();
    if (!temp_path_.empty()) {
        DeleteFileW(WidePath(temp_path_).c_str());
        UnregisterExitCleanup(temp_path_.c_str());
        temp_path_.clear();
    }
}

}  // namespace platform
