// SPDX-License-Identifier: MIT
#include "platform/terminal/terminal_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/core/ending_signals.hpp"
#include "platform/core/exit_cleanup.hpp"
#include "platform/core/write_all.hpp"

namespace platform {
namespace {

// What the handlers need, prepared before they are installed: signal
// handlers can reach nothing but static storage.
struct GuardState {
    int fd = -1;
    termios saved{};
    char reset[1024]{};
    std::size_t reset_length = 0;
    EndingSignals guarded;
    struct sigaction previous[kMaxEndingSignals] {};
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

// Gives the terminal back, removes the registered files and puts the
// signal's default action back, so that raising it ends the program.
void CleanUpFor(int sig) {
    GiveBack();
    RemoveRegisteredFiles();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

void OnSignal(int sig) {
    const int saved_errno = errno;
    // The signal is blocked while this handler runs; raised again with the
    // default action, it ends the program as soon as the handler returns
    // (a fault re-executes the faulting instruction and ends it likewise).
    CleanUpFor(sig);
    raise(sig);
    errno = saved_errno;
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

}  // namespace

TerminalGuard::TerminalGuard(int fd, const termios& saved, std::string_view reset) {
    g_state.fd = fd;
    g_state.saved = saved;
    g_state.reset_length = std::min(reset.size(), sizeof g_state.reset - 1);
    std::memcpy(g_state.reset, reset.data(), g_state.reset_length);
    g_armed.store(true);

    g_state.guarded = ListEndingSignals();
    const EndingSignals& guarded = g_state.guarded;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t k = 0; k < guarded.count; ++k)
        sigaddset(&action.sa_mask, guarded.signals[k]);
    for (std::size_t k = 0; k < guarded.count; ++k) {
        sigaction(guarded.signals[k], &action, &g_state.previous[k]);
        // A signal ignored when the program started (nohup) stays ignored.
        if (g_state.previous[k].sa_handler == SIG_IGN &&
            !(g_state.previous[k].sa_flags & SA_SIGINFO))
            sigaction(guarded.signals[k], &g_state.previous[k], nullptr);
    }
    g_state.previous_terminate = std::set_terminate(OnTerminate);
}

TerminalGuard::~TerminalGuard() {
    std::set_terminate(g_state.previous_terminate);
    const EndingSignals& guarded = g_state.guarded;
    for (std::size_t k = 0; k < guarded.count; ++k)
        sigaction(guarded.signals[k], &g_state.previous[k], nullptr);
    g_armed.store(false);
}

void TerminalGuard::endBySignal(int sig) noexcept {
    CleanUpFor(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    std::_Exit(128 + sig);  // a signal whose default action is not to end
}

}  // namespace platform
