// SPDX-License-Identifier: MIT
#pragma once
// Files that must not outlive the program, such as a half-written output
// file. A registered file is removed by RemoveRegisteredFiles, which is safe
// to call from a signal handler, and at normal exit. The owner unregisters it
// once the file has been renamed into place or removed itself.
//
// A file is named relative to a directory that the owner holds open (or
// AT_FDCWD, the current directory): it is removed from that directory even
// when the directory has been renamed or its path now leads elsewhere. The
// descriptor must stay open while the file is registered.

namespace platform {

// The current directory, as the *at system calls name it (AT_FDCWD).
inline constexpr int kCurrentDirectory = -100;

// Registers a name in the directory (copied; at most 4095 bytes). Returns
// false if the table is full or the name too long, in which case the caller
// must not rely on it.
bool RegisterExitCleanup(int dir_fd, const char* name) noexcept;
inline bool RegisterExitCleanup(const char* path) noexcept {
    return RegisterExitCleanup(kCurrentDirectory, path);
}

// Forgets a name registered before; does nothing for an unknown one.
void UnregisterExitCleanup(int dir_fd, const char* name) noexcept;
inline void UnregisterExitCleanup(const char* path) noexcept {
    UnregisterExitCleanup(kCurrentDirectory, path);
}

// Unlinks every registered file. Async-signal-safe.
void RemoveRegisteredFiles() noexcept;

}  // namespace platform
