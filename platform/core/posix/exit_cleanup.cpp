// SPDX-License-Identifier: MIT
#include "platform/core/exit_cleanup.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

constexpr int kSlots = 8;
constexpr std::size_t kPathMax = 4096;

// A slot is in use while its flag is set; the flag is written last when a
// path is stored and first when it is forgotten, so a signal handler never
// sees a half-written path.
struct Slot {
    volatile std::sig_atomic_t used = 0;
    int dir_fd = AT_FDCWD;
    char path[kPathMax] = {};
};

static_assert(kCurrentDirectory == AT_FDCWD);

Slot g_slots[kSlots];
bool g_atexit_installed = false;

void RemoveAtExit() {
    RemoveRegisteredFiles();
}

}  // namespace

bool RegisterExitCleanup(int dir_fd, const char* path) noexcept {
    const std::size_t len = std::strlen(path);
    if (len >= kPathMax)
        return false;
    if (!g_atexit_installed) {
        g_atexit_installed = std::atexit(RemoveAtExit) == 0;
    }
    for (Slot& slot : g_slots) {
        if (slot.used)
            continue;
        std::memcpy(slot.path, path, len + 1);
        slot.dir_fd = dir_fd;
        slot.used = 1;
        return true;
    }
    return false;
}

void UnregisterExitCleanup(int dir_fd, const char* path) noexcept {
    for (Slot& slot : g_slots) {
        if (slot.used && slot.dir_fd == dir_fd && std::strcmp(slot.path, path) == 0) {
            slot.used = 0;
            return;
        }
    }
}

void RemoveRegisteredFiles() noexcept {
    for (Slot& slot : g_slots) {
        if (slot.used) {
            ::unlinkat(slot.dir_fd, slot.path, 0);
            slot.used = 0;
        }
    }
}

}  // namespace platform
