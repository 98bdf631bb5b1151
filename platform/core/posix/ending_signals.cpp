// SPDX-License-Identifier: MIT
#include "platform/core/posix/ending_signals.hpp"

#include <signal.h>

namespace platform {
namespace {

constexpr int kFixedSignals[] = {
    // Sent from outside.
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
    // Fatal errors.
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

void Add(EndingSignals& list, int sig) noexcept {
    for (std::size_t k = 0; k < list.count; ++k) {
        if (list.signals[k] == sig)
            return;  // one name for another (SIGLOST is SIGPWR on some systems)
    }
    if (list.count < kMaxEndingSignals)
        list.signals[list.count++] = sig;
}

}  // namespace

EndingSignals ListEndingSignals() noexcept {
    EndingSignals list;
    for (const int sig : kFixedSignals)
        Add(list, sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    // The real-time signals that the C library leaves to programs.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        Add(list, sig);
#endif
    return list;
}

}  // namespace platform
