// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_guard.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/core/exit_cleanup.hpp"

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

// Writes what the descriptor takes at once and drops the rest: a terminal
// that has stopped reading (a frozen emulator, a stalled connection) must not
// hold up the end of the program. The descriptor's description is shared
// with the shell, so it is made non-blocking only for these writes.
void WriteWithoutWaiting(int fd, const char* data, std::size_t size) noexcept {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || (!(flags & O_NONBLOCK) && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0))
        return;
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // EAGAIN: the terminal takes no more
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    if (!(flags & O_NONBLOCK))
        fcntl(fd, F_SETFL, flags);
}

// Writes the reset string and restores the modes, once. The modes are set at
// once (TCSANOW), not after the output has drained, which a terminal that
// reads nothing would never let happen.
void GiveBack() noexcept {
    if (!g_armed.exchange(false))
        return;
    const int saved_errno = errno;
    WriteWithoutWaiting(g_state.fd, g_state.reset, g_state.reset_length);
    tcsetattr(g_state.fd, TCSANOW, &g_state.saved);
    errno = saved_errno;
}

void OnTerminate() {
    RemoveRegisteredFiles();
    GiveBack();
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            const char* what = ex.what();
            static constexpr char kPrefix[] = "fatal error: ";
            WriteWithoutWaiting(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
            WriteWithoutWaiting(STDERR_FILENO, what, std::strlen(what));
            WriteWithoutWaiting(STDERR_FILENO, "\n", 1);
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
