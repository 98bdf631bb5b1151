// SPDX-License-Identifier: MIT
#include "platform/terminal/resize_watch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform {
namespace {

// What the handler needs, in static storage: the pipe's write end and the
// handler it chains to.
std::atomic<int> g_write_fd{-1};
struct sigaction g_previous {};
// A lock inside the handler could deadlock with the code it interrupted.
static_assert(std::atomic<int>::is_always_lock_free);

void OnResize(int sig, siginfo_t* info, void* context) {
    // The write below may set errno, which the interrupted code may be about to read.
    const int saved_errno = errno;
    // The two handler pointers may share storage; the flag tells which one is valid.
    if (g_previous.sa_flags & SA_SIGINFO) {
        if (g_previous.sa_sigaction != nullptr)
            g_previous.sa_sigaction(sig, info, context);
    } else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN &&
               g_previous.sa_handler != nullptr) {
        g_previous.sa_handler(sig);
    }
    const int fd = g_write_fd.load();
    if (fd >= 0) {
        const char byte = 1;
        (void)!write(fd, &byte, 1);  // a full pipe already holds the news
    }
    errno = saved_errno;
}

}  // namespace

ResizeWatch::ResizeWatch() {
    int ends[2];
    // Non-blocking on both ends: the handler must not hang on a full pipe, and drain() must stop
    // at an empty one. On failure both ends stay -1 and no handler is installed.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_ = ends[0];
    write_ = ends[1];
    // Stored before the handler goes in, so that the first signal already finds the pipe.
    g_write_fd.store(write_);

    struct sigaction action {};
    action.sa_sigaction = OnResize;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, &g_previous);
}

ResizeWatch::~ResizeWatch() {
    if (read_ < 0)
        return;
    // The handler goes first, then the descriptor, then the pipe; otherwise a late signal could
    // write into a closed or reused descriptor.
    sigaction(SIGWINCH, &g_previous, nullptr);
    g_write_fd.store(-1);
    close(read_);
    close(write_);
}

bool ResizeWatch::drain() const {
    if (read_ < 0)
        return false;
    bool any = false;
    char buffer[64];
    // Reads until the pipe is empty, so several resizes give one true: 70 waiting bytes are read
    // as 64 and 6, then the read fails with EAGAIN.
    for (;;) {
        const ssize_t n = read(read_, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return any;
    }
}

}  // namespace platform
