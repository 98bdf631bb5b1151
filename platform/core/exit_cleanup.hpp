// SPDX-License-Identifier: MIT
#pragma once
// Files that must not outlive the program, such as a half-written output
// file. A registered path is removed by RemoveRegisteredFiles, which is safe to
// call from a signal handler, and at normal exit. The owner unregisters the
// path once the file has been renamed into place or removed itself.

namespace platform {

// Registers a path (copied; at most 4095 bytes). Returns false if the table is
// full or the path too long, in which case the caller must not rely on it.
bool RegisterExitCleanup(const char* path) noexcept;

// Forgets a path registered before; does nothing for an unknown one.
void UnregisterExitCleanup(const char* path) noexcept;

// Unlinks every registered path. Async-signal-safe.
void RemoveRegisteredFiles() noexcept;

}  // namespace platform
