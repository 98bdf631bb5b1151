#include "platform/terminal/terminal_guard.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>

#include "platform/core/exit_cleanup.hpp"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// What the handlers need, prepared before they are installed: signal
// handlers can reach nothing but static storage.
struct GuardState {
    int fd = -1;
    termios saved{};
    char reset[1024]{};
    std::size_t resetLength = 0;
    struct sigaction previous[std::size(kSignals)]{};
    std::terminate_handler previousTerminate = nullptr;
};
GuardState g_state;
std::atomic<bool> g_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Writes the reset string and restores the modes, once.
void GiveBack() noexcept {
    if (!g_armed.exchange(false))
        return;
    const char* p = g_state.reset;
    std::size_t left = g_state.resetLength;
    while (left > 0) {
        const ssize_t n = write(g_state.fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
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
    const int savedErrno = errno;
    // The signal is blocked while this handler runs; raised again with the
    // default action, it ends the program as soon as the handler returns
    // (a fault re-executes the faulting instruction and ends it likewise).
    CleanUpFor(sig);
    raise(sig);
    errno = savedErrno;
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
    g_state.resetLength = std::min(reset.size(), sizeof g_state.reset - 1);
    std::memcpy(g_state.reset, reset.data(), g_state.resetLength);
    g_armed.store(true);

    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) {
        sigaction(kSignals[k], &action, &g_state.previous[k]);
    }
    g_state.previousTerminate = std::set_terminate(OnTerminate);
}

TerminalGuard::~TerminalGuard() {
    std::set_terminate(g_state.previousTerminate);
    for (std::size_t k = 0; k < std::size(kSignals); ++k) {
        sigaction(kSignals[k], &g_state.previous[k], nullptr);
    }
    g_armed.store(false);
}

void TerminalGuard::EndBySignal(int sig) noexcept {
    CleanUpFor(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    std::_Exit(128 + sig);  // a signal whose default action is not to end
}

}  // namespace platform
