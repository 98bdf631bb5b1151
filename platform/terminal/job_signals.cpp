// SPDX-License-Identifier: MIT
#include "platform/terminal/job_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

// What the handlers need, in static storage.
std::atomic<int> g_write_fd{-1};
std::atomic<bool> g_stop{false};
std::atomic<bool> g_continued{false};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

struct sigaction g_previous_stop {};
struct sigaction g_previous_continue {};

void Wake() {
    const int fd = g_write_fd.load();
    if (fd >= 0) {
        const char byte = 1;
        (void)!write(fd, &byte, 1);  // a full pipe already holds the news
    }
}

void OnStop(int) {
    const int saved_errno = errno;
    g_stop.store(true);
    Wake();
    errno = saved_errno;
}

void OnContinue(int) {
    const int saved_errno = errno;
    g_continued.store(true);
    Wake();
    errno = saved_errno;
}

void SetHandler(int sig, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Runs f with sig at its default action and not blocked, then puts both
// back.
template <typename F>
auto WithDefault(int sig, F f) {
    struct sigaction dfl {
    }, before{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &before);
    sigset_t one, mask;
    sigemptyset(&one);
    sigaddset(&one, sig);
    sigprocmask(SIG_UNBLOCK, &one, &mask);
    const auto result = f();
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    sigaction(sig, &before, nullptr);
    return result;
}

}  // namespace

JobSignals::JobSignals() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        read_ = ends[0];
        write_ = ends[1];
        g_write_fd.store(write_);
    }
    g_stop.store(false);
    g_continued.store(false);
    sigaction(SIGTSTP, nullptr, &g_previous_stop);
    may_stop_ = g_previous_stop.sa_handler != SIG_IGN || (g_previous_stop.sa_flags & SA_SIGINFO);
    SetHandler(SIGTSTP, SIG_IGN);
    sigaction(SIGCONT, nullptr, &g_previous_continue);
}

void JobSignals::arm() {
    if (may_stop_)
        SetHandler(SIGTSTP, OnStop);
    SetHandler(SIGCONT, OnContinue);
}

JobSignals::~JobSignals() {
    sigaction(SIGTSTP, &g_previous_stop, nullptr);
    sigaction(SIGCONT, &g_previous_continue, nullptr);
    g_write_fd.store(-1);
    if (read_ >= 0) {
        close(read_);
        close(write_);
    }
}

JobSignals::Noted JobSignals::take() {
    if (read_ >= 0) {
        char buffer[64];
        for (;;) {
            const ssize_t n = read(read_, buffer, sizeof buffer);
            if (n <= 0 && !(n < 0 && errno == EINTR))
                break;
        }
    }
    return {g_stop.exchange(false), g_continued.exchange(false)};
}

void JobSignals::stopJob() {
    // The whole job stops, as with the suspend key of a cooked terminal.
    WithDefault(SIGTSTP, [] { return kill(0, SIGTSTP); });
}

bool WaitForForeground(int fd) {
    for (;;) {
        const pid_t foreground = tcgetpgrp(fd);
        if (foreground < 0 || foreground == getpgrp())
            return true;
        // Asking for the foreground from the background makes the system stop
        // the job (SIGTTOU) until a shell brings it there; then the request
        // changes nothing. Without a shell to do so it fails at once.
        const int result = WithDefault(SIGTTOU, [fd] { return tcsetpgrp(fd, getpgrp()); });
        if (result != 0 && errno != EINTR)
            return false;
    }
}

}  // namespace platform
