#include "platform/core/signal_cleanup.hpp"

#include <signal.h>

#include <cerrno>
#include <iterator>

#include "platform/core/exit_cleanup.hpp"

namespace platform {
namespace {

// Every signal whose default action ends the program, but SIGPIPE and
// SIGXFSZ, which the program ignores so that a failed write is reported.
constexpr int kSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGALRM, SIGUSR1,
                            SIGUSR2, SIGSEGV, SIGABRT, SIGBUS,    SIGFPE,  SIGILL,
                            SIGTRAP, SIGSYS,  SIGXCPU, SIGVTALRM, SIGPROF};

struct sigaction g_previous[std::size(kSignals)];

void OnSignal(int sig) {
    const int savedErrno = errno;
    RemoveRegisteredFiles();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    // Blocked while this handler runs, the signal raised again ends the
    // program as soon as the handler returns; a fault re-executes the
    // faulting instruction and ends it likewise.
    raise(sig);
    errno = savedErrno;
}

}  // namespace

SignalCleanup::SignalCleanup() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (std::size_t k = 0; k < std::size(kSignals); ++k)
        sigaction(kSignals[k], &action, &g_previous[k]);
}

SignalCleanup::~SignalCleanup() {
    for (std::size_t k = 0; k < std::size(kSignals); ++k)
        sigaction(kSignals[k], &g_previous[k], nullptr);
}

}  // namespace platform
