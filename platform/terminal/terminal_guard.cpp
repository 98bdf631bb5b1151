// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_guard.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/write_all.hpp"

namespace platform {
namespace {

// What giving the terminal back needs, prepared before the handlers are
// installed: signal handlers can reach nothing but static storage.
struct GuardState {
    int fd = -1;
    termios saved{};
    char reset[1024]{};
    std::size_t reset_length = 0;
    std::terminate_handler previous_terminate = nullptr;
};
GuardState g_state;
std::atomic<bool> g_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Writes the reset string and restores the modes, once.
void GiveBack() noexcept {
    if (!g_armed.exchange(false))
        return;
    WriteAll(g_state.fd, g_state.reset, g_state.reset_length);
    tcsetattr(g_state.fd, TCSANOW, &g_state.saved);
}

void OnTerminate() {
    GiveBack();
    RemoveRegisteredFiles();
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            const char* what = ex.what();
            static constexpr char kPrefix[] = "fatal error: ";
            (void)!write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
            (void)!write(STDERR_FILENO, what, std::strlen(what));
            (void)!write(STDERR_FILENO, "\n", 1);
        } catch (...) {
        }
    }
    std::abort();
}

// Arms the state before the signal handlers that use it are installed.
void (*Arm(int fd, const termios& saved, std::string_view reset))() noexcept {
    g_state.fd = fd;
    g_state.saved = saved;
    g_state.reset_length = std::min(reset.size(), sizeof g_state.reset - 1);
    std::memcpy(g_state.reset, reset.data(), g_state.reset_length);
    g_armed.store(true);
    return GiveBack;
}

}  // namespace

TerminalGuard::TerminalGuard(int fd, const termios& saved, std::string_view reset)
    : signals_(Arm(fd, saved, reset)) {
    g_state.previous_terminate = std::set_terminate(OnTerminate);
}

TerminalGuard::~TerminalGuard() {
    std::set_terminate(g_state.previous_terminate);
    g_armed.store(false);
}

void TerminalGuard::endBySignal(int sig) noexcept {
    SignalCleanup::endBySignal(sig);
}

}  // namespace platform
