#include "platform/core/signal_cleanup.hpp"

#include <signal.h>

#include <cerrno>
#include <iterator>

#include "platform/core/exit_cleanup.hpp"

namespace platform {
namespace {

// Every signal whose default action ends the program, apart from SIGKILL,
// which cannot be caught, and SIGPIPE and SIGXFSZ, which the program ignores
// so that a failed write is reported as one (IgnoreWriteSignals).
constexpr int kFixedSignals[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2,
                                 SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,
#ifdef SIGPWR
                                 SIGPWR,
#endif
#ifdef SIGSTKFLT
                                 SIGSTKFLT,
#endif
                                 SIGSEGV,   SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGTRAP, SIGSYS};

constexpr std::size_t kMaxSignals = std::size(kFixedSignals) + 64;

struct Installed {
    int sig = 0;
    struct sigaction previous {};
};
Installed g_installed[kMaxSignals];
std::size_t g_count = 0;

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

// Installs the handler for one signal, unless the signal was ignored when
// the program started (nohup): that stays as it is.
void Install(int sig, const struct sigaction& action) {
    struct sigaction previous {};
    if (sigaction(sig, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
        return;
    if (sigaction(sig, &action, nullptr) == 0 && g_count < kMaxSignals)
        g_installed[g_count++] = {sig, previous};
}

}  // namespace

SignalCleanup::SignalCleanup() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigfillset(&action.sa_mask);  // one clean-up at a time
    g_count = 0;
    for (const int sig : kFixedSignals)
        Install(sig, action);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        Install(sig, action);
#endif
}

SignalCleanup::~SignalCleanup() {
    for (std::size_t k = 0; k < g_count; ++k)
        sigaction(g_installed[k].sig, &g_installed[k].previous, nullptr);
    g_count = 0;
}

}  // namespace platform
