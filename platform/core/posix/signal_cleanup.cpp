// SPDX-License-Identifier: MIT
#include "platform/core/signal_cleanup.hpp"

#include <signal.h>

#include <cerrno>
#include <cstdlib>

#include "platform/core/exit_cleanup.hpp"
#include "platform/core/posix/ending_signals.hpp"

namespace platform {
namespace {

// What the handler needs: signal handlers can reach nothing but static
// storage.
struct Installed {
    int sig = 0;
    struct sigaction previous {};
};
Installed g_installed[kMaxEndingSignals];
std::size_t g_count = 0;
void (*g_then)() noexcept = nullptr;

// The clean-up, and the signal's default action put back so that raising it
// ends the program. The files go first: nothing that might wait (a terminal
// given back) comes before them.
void CleanUpFor(int sig) noexcept {
    RemoveRegisteredFiles();
    if (g_then != nullptr)
        g_then();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
}

void OnSignal(int sig) {
    const int saved_errno = errno;
    CleanUpFor(sig);
    // Blocked while this handler runs, the signal raised again ends the
    // program as soon as the handler returns; a fault re-executes the
    // faulting instruction and ends it likewise.
    raise(sig);
    errno = saved_errno;
}

// Installs the handler for one signal, unless the signal was ignored when
// the program started (nohup): that stays as it is.
void Install(int sig, const struct sigaction& action) {
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0 ||
        (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)))
        return;
    if (sigaction(sig, &action, nullptr) == 0 && g_count < kMaxEndingSignals)
        g_installed[g_count++] = {sig, previous};
}

}  // namespace

SignalCleanup::SignalCleanup(void (*then)() noexcept) {
    g_then = then;
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);  // one clean-up at a time
    g_count = 0;
    const EndingSignals ending = ListEndingSignals();
    for (std::size_t k = 0; k < ending.count; ++k)
        Install(ending.signals[k], action);
}

SignalCleanup::~SignalCleanup() {
    for (std::size_t k = 0; k < g_count; ++k)
        sigaction(g_installed[k].sig, &g_installed[k].previous, nullptr);
    g_count = 0;
    g_then = nullptr;
}

void SignalCleanup::endBySignal(int sig) noexcept {
    CleanUpFor(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    std::_Exit(128 + sig);  // a signal whose default action is not to end
}

}  // namespace platform
