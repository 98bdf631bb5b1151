// SPDX-License-Identifier: MIT
#include "platform/core/write_all.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace platform {
namespace {

void OnAlarm(int) {}

// A megabyte into a pipe that a slow reader drains while a timer interrupts
// the writer every millisecond: the writes are cut short and interrupted,
// and every byte still arrives, in order.
TEST(WriteAllTest, InterruptedAndPartialWritesGoOn) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string data(1 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7 + i / 251);

    std::string received;
    std::thread reader([&] {
        sigset_t alarm;  // the timer interrupts the writer, not this thread
        sigemptyset(&alarm);
        sigaddset(&alarm, SIGALRM);
        pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
        char chunk[4096];
        for (;;) {
            const ssize_t n = read(fds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            received.append(chunk, static_cast<std::size_t>(n));
            // Now and then long enough for the writer to block on a full
            // pipe and be interrupted with nothing written.
            if (received.size() % (1 << 16) < sizeof chunk)
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });

    struct sigaction action = {};
    action.sa_handler = OnAlarm;  // no SA_RESTART: write returns early
    struct sigaction old_action;
    sigaction(SIGALRM, &action, &old_action);
    const itimerval every_ms{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &every_ms, nullptr);

    const bool ok = WriteAll(fds[1], data);

    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_action, nullptr);
    close(fds[1]);
    reader.join();
    close(fds[0]);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
}

TEST(WriteAllTest, FailedWriteIsReported) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old_action;
    sigaction(SIGPIPE, &ignore, &old_action);
    errno = 0;
    EXPECT_FALSE(WriteAll(fds[1], "lost"));
    EXPECT_EQ(errno, EPIPE);
    sigaction(SIGPIPE, &old_action, nullptr);
    close(fds[1]);

    EXPECT_TRUE(WriteAll(fds[1], ""));  // nothing to write: no write at all
}

}  // namespace
}  // namespace platform
