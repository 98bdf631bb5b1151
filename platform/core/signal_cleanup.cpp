// SPDX-License-Identifier: MIT
#include "platform/core/signal_cleanup.hpp"

#include <signal.h>

#include <cerrno>

#include "platform/core/ending_signals.hpp"
#include "platform/core/exit_cleanup.hpp"

namespace platform {
namespace {

struct Installed {
    int sig = 0;
    struct sigaction previous {};
};
Installed g_installed[kMaxEndingSignals];
std::size_t g_count = 0;

void OnSignal(int sig) {
    const int saved_errno = errno;
    RemoveRegisteredFiles();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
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
    if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    if (sigaction(sig, &action, nullptr) == 0 && g_count < kMaxEndingSignals)
        g_installed[g_count++] = {sig, previous};
}

}  // namespace

SignalCleanup::SignalCleanup() {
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
}

}  // namespace platform
