// SPDX-License-Identifier: MIT
#include "platform/core/exit_cleanup.hpp"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/windows/wide_text.hpp"

namespace platform {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;

// A slot is in use while its flag is set; the flag is set last when a path
// is stored and cleared first when it is forgotten, so the console control
// handler, which runs on a thread of its own, never sees a half-written
// path. Each slot keeps the name as given, to be found again, and as the
// wide name that the removal needs, made before the handler may want it.
struct Slot {
    std::atomic<bool> used{false};
    char path[kPathMax] = {};
    wchar_t wide[kPathMax + 8] = {};
};

Slot g_slots[kSlots];
bool g_atexit_installed = false;

void RemoveAtExit() {
    RemoveRegisteredFiles();
}

}  // namespace

// Windows has no calls relative to an open directory: a name is a path, and
// dir_fd is the current directory.
bool RegisterExitCleanup(int /*dir_fd*/, const char* path) noexcept {
    const std::size_t len = std::strlen(path);
    if (len >= kPathMax)
        return false;
    std::wstring wide;
    try {
        wide = WidePath(path);
    } catch (...) {
        return false;
    }
    if (wide.empty() || wide.size() >= kPathMax + 8)
        return false;
    if (!g_atexit_installed) {
        g_atexit_installed = std::atexit(RemoveAtExit) == 0;
    }
    for (Slot& slot : g_slots) {
        if (slot.used.load())
            continue;
        std::memcpy(slot.path, path, len + 1);
        std::memcpy(slot.wide, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
        slot.used.store(true);
        return true;
    }
    return false;
}

void UnregisterExitCleanup(int /*dir_fd*/, const char* path) noexcept {
    for (Slot& slot : g_slots) {
        if (slot.used.load() && std::strcmp(slot.path, path) == 0) {
            slot.used.store(false);
            return;
        }
    }
}

// A file that the program still holds open was opened with FILE_SHARE_DELETE:
// DeleteFileW then removes its name at once and the file goes with the last
// handle, which the end of the process closes.
void RemoveRegisteredFiles() noexcept {
    for (Slot& slot : g_slots) {
        if (slot.used.exchange(false))
            DeleteFileW(slot.wide);
    }
}

}  // namespace platform
