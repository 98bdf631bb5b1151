// SPDX-License-Identifier: MIT
#include "platform/files/windows/held_directories.hpp"

#include <windows.h>

#include "platform/core/windows/wide_text.hpp"
#include "platform/files/windows/win32_files.hpp"

namespace platform {
namespace {

// Others may read and write in a held directory, and make, rename and
// remove files in it; no one may rename or remove the directory itself.
constexpr DWORD kShareAllButDelete = FILE_SHARE_READ | FILE_SHARE_WRITE;

constexpr int kAttempts = 10;

// Where the first directory below the volume's root starts in a resolved
// name: after "\\?\C:\" or "\\?\UNC\server\share\"; npos for a name of
// another form.
std::size_t BelowRoot(const std::wstring& path) {
    constexpr std::wstring_view kUnc = LR"(\\?\UNC\)";
    if (path.starts_with(kUnc)) {
        const std::size_t server_end = path.find(L'\\', kUnc.size());
        if (server_end == std::wstring::npos)
            return std::wstring::npos;
        const std::size_t share_end = path.find(L'\\', server_end + 1);
        return share_end == std::wstring::npos ? path.size() : share_end + 1;
    }
    if (path.starts_with(LR"(\\?\)") && path.size() >= 6 && path[5] == L':')
        return path.size() > 6 ? 7 : path.size();
    return std::wstring::npos;
}

int LastError() {
    const DWORD error = GetLastError();
    return error != 0 ? static_cast<int>(error) : ERROR_GEN_FAILURE;
}

}  // namespace

int HeldDirectories::hold(const std::string& host_dir) {
    // The name that the system gives for a directory just opened can be
    // where a link of the path led a moment later (wine resolves the links
    // anew for it): then it is tried again.
    int error = ERROR_FILE_INVALID;
    for (int attempt = 0; attempt < kAttempts && error == ERROR_FILE_INVALID; ++attempt)
        error = tryHold(host_dir);
    return error;
}

int HeldDirectories::tryHold(const std::string& host_dir) {
    release();
    // Traversal counts as reading for the sharing rules: enough to hold the
    // directory, and the least a process needs to reach a file in it.
    HANDLE last = CreateFileW(
        WidePath(host_dir).c_str(), FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
        kShareAllButDelete, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (last == INVALID_HANDLE_VALUE)
        return LastError();
    handles_.push_back(last);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(last, &info)) {
        const int error = LastError();
        release();
        return error;
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        release();
        return ERROR_DIRECTORY;
    }
    const std::wstring resolved = Widen(FinalPath(last));
    const std::size_t below_root = BelowRoot(resolved);
    if (below_root == std::wstring::npos) {
        release();
        return ERROR_FILE_INVALID;
    }
    // Those above it, each as it stands (a link is not followed): the
    // resolved name holds none.
    for (std::size_t end = resolved.find(L'\\', below_root); end != std::wstring::npos;
         end = resolved.find(L'\\', end + 1)) {
        HANDLE above =
            CreateFileW(resolved.substr(0, end).c_str(), FILE_TRAVERSE | SYNCHRONIZE,
                        kShareAllButDelete, nullptr, OPEN_EXISTING,
                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (above != INVALID_HANDLE_VALUE) {
            handles_.push_back(above);
        } else if (GetLastError() != ERROR_ACCESS_DENIED) {
            const int error = LastError();
            release();
            return error;
        }
    }
    // Renamed before all above it were held, it is no longer where its
    // resolved name leads.
    if (IdentityOfPath(Narrow(resolved)) != IdentityOf(last)) {
        release();
        return ERROR_FILE_INVALID;
    }
    path_ = Narrow(resolved);
    if (path_.back() != '\\')
        path_ += '\\';
    return 0;
}

void HeldDirectories::release() noexcept {
    for (void* handle : handles_)
        CloseHandle(handle);
    handles_.clear();
    path_.clear();
}

}  // namespace platform
