// SPDX-License-Identifier: MIT
// Replacing a file on Windows. The temporary file is ".NAME.xxxxxx" beside
// the file it replaces, hidden, registered with the exit clean-up before it
// is made so that no Ctrl-C between the two can leave it behind, and open
// for deletion meanwhile, so that the clean-up removes it even while it is
// being written.
#include "platform/files/file_replacement.hpp"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <random>

#include "platform/core/ascii.hpp"
#include "platform/core/exit_cleanup.hpp"
#include "platform/core/system_reason.hpp"
#include "platform/core/windows/wide_text.hpp"
#include "platform/files/windows/win32_files.hpp"

namespace platform {
namespace {

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Where the last part of a path starts: after its last separator, or after
// a drive "X:".
std::size_t LastPartStart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return separator + 1;
    return path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
}

int LastError() {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

}  // namespace

ReplacementStatus FileReplacement::fail(int error) {
    discard();
    target_path_.clear();
    return {ReplacementEnd::Failed, error};
}

bool FileReplacement::isProtected(const FileIdentity& file) const {
    return std::find(protected_.begin(), protected_.end(), file) != protected_.end();
}

ReplacementStatus FileReplacement::open(const std::string& host_path,
                                        std::span<const FileIdentity> protect) {
    discard();
    target_path_.clear();
    write_error_ = 0;
    target_exists_ = false;
    protected_.assign(protect.begin(), protect.end());
    if (host_path.empty() || LastPartStart(host_path) == host_path.size())
        return fail(ERROR_INVALID_NAME);
    // Windows opens the device for such a name, in any directory.
    if (IsDosDeviceName(host_path))
        return fail(kNotRegularFile);
    target_path_ = host_path;

    // Only a file on a disk that may be written is replaced. Its links are
    // followed by the open, and the file is then named as the system names
    // it (its case kept): that file is replaced and a link to it stays.
    HANDLE existing = CreateFileW(WidePath(host_path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (existing != INVALID_HANDLE_VALUE) {
        const FileHandle file(existing);
        const std::optional<FileIdentity> identity = IdentityOf(existing);
        if (identity && isProtected(*identity)) {
            target_path_.clear();
            return {ReplacementEnd::IsProtected, 0};
        }
        if (GetFileType(existing) != FILE_TYPE_DISK)
            return fail(kNotRegularFile);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(existing, &info))
            return fail(LastError());
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return fail(ERROR_ACCESS_DENIED);
        target_exists_ = true;
        target_attributes_ = info.dwFileAttributes;
        if (std::string final_path = FinalPath(existing); !final_path.empty())
            target_path_ = std::move(final_path);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return fail(LastError());
    }

    std::string name = target_path_.substr(LastPartStart(target_path_));
    if (name.size() > 200)
        name.resize(200);
    const std::string prefix =
        target_path_.substr(0, LastPartStart(target_path_)) + "." + name + ".";
    std::minstd_rand random(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = prefix;
        for (int i = 0; i < 6; ++i)
            candidate += kLetters[random() % (sizeof kLetters - 1)];
        if (!RegisterExitCleanup(candidate.c_str()))
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        // Others may read it meanwhile, and the exit clean-up may remove
        // its name while it stands open.
        HANDLE created = CreateFileW(WidePath(candidate).c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            UnregisterExitCleanup(candidate.c_str());
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return fail(static_cast<int>(error));
        }
        temp_name_ = std::move(candidate);
        fd_ = _open_osfhandle(reinterpret_cast<intptr_t>(created), _O_WRONLY | _O_BINARY);
        if (fd_ < 0) {
            CloseHandle(created);
            return fail(ERROR_TOO_MANY_OPEN_FILES);
        }
        return {};
    }
    return fail(ERROR_FILE_EXISTS);
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0 || write_error_ != 0)
        return;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(HandleOf(fd_), bytes.data(), chunk, &written, nullptr) || written == 0) {
            write_error_ = LastError();
            return;
        }
        bytes.remove_prefix(written);
    }
}

ReplacementStatus FileReplacement::commit(const std::function<void()>& before_rename) {
    if (fd_ < 0)
        return fail(ERROR_INVALID_HANDLE);
    if (write_error_ != 0)
        return fail(write_error_);
    // A new file is a plain file from its first moment in place; one that
    // replaces another has that file's attributes. ReplaceFileW copies them
    // on Windows, but not everywhere (not under wine): they are given here.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = target_exists_ ? target_attributes_ : FILE_ATTRIBUTE_NORMAL;
    if (!FlushFileBuffers(HandleOf(fd_)) ||
        !SetFileInformationByHandle(HandleOf(fd_), FileBasicInfo, &basic, sizeof basic))
        return fail(LastError());
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0)
        return fail(LastError());
    if (before_rename)
        before_rename();

    const std::wstring target = FullPath(WidePath(target_path_));
    const std::wstring temporary = FullPath(WidePath(temp_name_));
    if (const auto now = IdentityOfPath(target_path_); now && isProtected(*now)) {
        discard();
        target_path_.clear();
        return {ReplacementEnd::IsProtected, 0};
    }
    bool placed = false;
    if (target_exists_) {
        // Held open by a program that lets no one delete it (an editor, a
        // virus scanner), it cannot be replaced: told before ReplaceFileW
        // tries, which leaves a file of its own behind under wine.
        HANDLE probe = CreateFileW(target.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND)
            return fail(LastError());
        if (probe != INVALID_HANDLE_VALUE)
            CloseHandle(probe);
        placed = ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr);
        // Gone meanwhile: then it is a new file after all.
        if (!placed && GetLastError() != ERROR_FILE_NOT_FOUND)
            return fail(LastError());
    }
    if (!placed && !MoveFileExW(temporary.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return fail(LastError());
    UnregisterExitCleanup(temp_name_.c_str());
    temp_name_.clear();
    target_path_.clear();
    return {};
}

void FileReplacement::discard() noexcept {
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
    unnamed_ = false;
    if (!temp_name_.empty()) {
        DeleteFileW(WidePath(temp_name_).c_str());
        UnregisterExitCleanup(temp_name_.c_str());
        temp_name_.clear();
    }
}

}  // namespace platform
