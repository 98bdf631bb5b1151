// SPDX-License-Identifier: MIT
// Replacing a file on Windows. The directories of the target's path are held
// from open to the rename, and every name from then on starts with the
// resolved name of the last of them: a directory or link of the typed path
// swapped meanwhile changes nothing. The temporary file is ".NAME.xxxxxx"
// beside the target, hidden, and marked to be deleted when it is closed, so
// that the system removes it however the program ends (TerminateProcess, a
// closed console, a crash); it is also registered with the exit clean-up
// before it is made, for the moment between the mark cleared and the file
// put in place.
#include "platform/files/file_replacement.hpp"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <random>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/system_reason.hpp"
#include "platform/core/windows/wide_text.hpp"
#include "platform/files/windows/win32_files.hpp"

namespace platform {
namespace {

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

int LastError() {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

// The directory of a name as typed, in a form that opens it: "." for a
// name without one, "C:." for "C:X.QRN", a root with its separator.
std::string DirectoryOf(std::string_view path) {
    const std::string_view dir = path.substr(0, LastPartStart(path));
    if (dir.empty())
        return ".";
    if (dir.back() == ':')
        return std::string(dir) + ".";
    const std::size_t kept = dir.find_last_not_of("\\/");
    if (kept == std::string_view::npos)
        return std::string(dir.substr(0, 1));
    return std::string(dir.substr(0, dir[kept] == ':' ? kept + 2 : kept + 1));
}

// Where writing through the name leads, as a directory to hold and a name
// in it: an existing file is reached through its links, as the system names
// it (its case kept), so that that file is replaced and a link to it stays;
// a new one goes into the directory typed. 0, or the error.
int Destination(const std::string& host_path, std::string& directory, std::string& name) {
    // Under wine a file just opened through a link that changed meanwhile
    // can be without a name: it is opened again.
    constexpr int kAttempts = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        HANDLE existing = CreateFileW(WidePath(host_path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (existing == INVALID_HANDLE_VALUE) {
            if (GetLastError() != ERROR_FILE_NOT_FOUND)
                return LastError();
            // Named as the system would make it ("X.QRN." is X.QRN), since
            // the names that follow take the long-path form, which it takes
            // as it stands.
            const std::string full = Narrow(FullPath(Widen(host_path)));
            directory = DirectoryOf(full);
            name = full.substr(LastPartStart(full));
            return name.empty() ? ERROR_INVALID_NAME : 0;
        }
        const FileHandle file(existing);
        const std::string final_path = FinalPath(existing);
        if (!final_path.empty()) {
            directory = DirectoryOf(final_path);
            name = final_path.substr(LastPartStart(final_path));
            return 0;
        }
    }
    return ERROR_FILE_INVALID;
}

// 0 when the file may be written and its name replaced now, or the error:
// the image of a running program (Windows lets no one write it, and
// replacing it would leave the old program beside it under a name of the
// system's), or a file held open by another program that shares it with no
// one (an editor, a virus scanner), which ReplaceFileW cannot replace
// either and under wine leaves a file of its own for.
int CheckReplaceable(const std::wstring& path) {
    HANDLE probe = CreateFileW(path.c_str(), FILE_WRITE_DATA | DELETE, kShareAll, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : LastError();
    CloseHandle(probe);
    return 0;
}

bool SetDeleteOnClose(HANDLE file, bool on) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

}  // namespace

ReplacementStatus FileReplacement::fail(int error) {
    discard();
    return {ReplacementEnd::Failed, error};
}

ReplacementStatus FileReplacement::open(const std::string& host_path,
                                        std::span<const FileIdentity> protect) {
    discard();
    write_error_ = 0;
    target_exists_ = false;
    protected_.assign(protect.begin(), protect.end());
    if (host_path.empty() || LastPartStart(host_path) == host_path.size())
        return fail(ERROR_INVALID_NAME);
    // Windows opens the device for such a name, in any directory.
    if (IsDeviceOrStreamName(host_path))
        return fail(kNotRegularFile);

    std::string directory;
    std::string name;
    if (const int error = Destination(host_path, directory, name); error != 0)
        return fail(error);
    if (const int error = held_.hold(directory); error != 0)
        return fail(error);
    target_path_ = held_.path() + name;

    // Only a file on a disk that may be written is replaced. Looked at in
    // the held directory as it stands: a link there now is none that was
    // followed above, but one put there meanwhile, or one that leads
    // nowhere.
    HANDLE target = CreateFileW(WidePath(target_path_).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                                nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
        const FileHandle file(target);
        const std::optional<FileIdentity> identity = IdentityOf(target);
        const std::optional<FileIdentity> through_links = IdentityOfPath(target_path_);
        if ((identity && isProtected(*identity)) ||
            (through_links && isProtected(*through_links))) {
            discard();
            return {ReplacementEnd::IsProtected, 0};
        }
        if (GetFileType(target) != FILE_TYPE_DISK)
            return fail(kNotRegularFile);
        BY_HANDLE_FILE_INFORMATION info{};
        if (!GetFileInformationByHandle(target, &info))
            return fail(LastError());
        if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return fail(ERROR_CANT_RESOLVE_FILENAME);
        if (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))
            return fail(ERROR_ACCESS_DENIED);
        if (const int error = CheckReplaceable(WidePath(target_path_)); error != 0)
            return fail(error);
        target_exists_ = true;
        target_attributes_ = info.dwFileAttributes;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return fail(LastError());
    }

    if (name.size() > 200)
        name.resize(200);
    const std::string prefix = held_.path() + "." + name + ".";
    std::minstd_rand random(std::random_device{}());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 6; ++i)
            path += kLetters[random() % (sizeof kLetters - 1)];
        if (!RegisterExitCleanup(path.c_str()))
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        // Others may read it meanwhile, and the exit clean-up may remove
        // its name while it stands open.
        HANDLE created = CreateFileW(WidePath(path).c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            UnregisterExitCleanup(path.c_str());
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
                continue;
            return fail(static_cast<int>(error));
        }
        temp_name_ = std::move(path);
        if (!SetDeleteOnClose(created, true)) {
            const int error = LastError();
            CloseHandle(created);
            return fail(error);
        }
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
    // Still marked: the program may end here and leave nothing.
    if (before_rename)
        before_rename();

    if (const auto now = IdentityOfPath(target_path_); now && isProtected(*now)) {
        discard();
        return {ReplacementEnd::IsProtected, 0};
    }
    if (!SetDeleteOnClose(HandleOf(fd_), false))
        return fail(LastError());
    const int fd = fd_;
    fd_ = -1;
    if (_close(fd) != 0)
        return fail(LastError());

    const std::wstring target = WidePath(target_path_);
    const std::wstring temporary = WidePath(temp_name_);
    bool placed = false;
    if (target_exists_) {
        // Looked at again: a program may have started from it, or opened
        // it, since.
        if (const int error = CheckReplaceable(target); error != 0)
            return fail(error);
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
    discard();
    return {};
}

// A file still open is marked: closing it removes it. One whose mark was
// cleared is removed by its name.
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
    target_path_.clear();
    held_.release();
}

}  // namespace platform
