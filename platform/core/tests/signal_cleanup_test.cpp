// SPDX-License-Identifier: MIT
#include "platform/core/signal_cleanup.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "platform/core/exit_cleanup.hpp"
#include "tests/support/child_process.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

// A child registers a half-written file, installs the clean-up and is ended
// by the signal: the file is gone and the parent sees the signal itself.
TEST(SignalCleanup, ASignalRemovesTheRegisteredFileAndStillEndsTheProgram) {
    const test_support::TempDir dir;
    const std::string path = dir / ".partial";

    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGSEGV, SIGRTMIN}) {
        test_support::WriteFile(path, "partial");
        const test_support::ChildEnd end = test_support::RunInChild(
            [&] {
                SignalCleanup cleanup;
                if (!RegisterExitCleanup(path.c_str()))
                    return 3;
                raise(sig);
                return 4;  // not reached
            },
            {.core_file = false});  // SIGQUIT and SIGSEGV would dump one
        EXPECT_EQ(end, test_support::ChildEnd::killedBy(sig));
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0) << "left behind after signal " << sig;
    }
}

// A signal ignored when the program started (nohup) stays ignored.
TEST(SignalCleanup, ASignalIgnoredAtStartStaysIgnored) {
    const test_support::ChildEnd end = test_support::RunInChild([] {
        signal(SIGHUP, SIG_IGN);
        SignalCleanup cleanup;
        raise(SIGHUP);
        return 7;
    });
    EXPECT_EQ(end, test_support::ChildEnd::exitedWith(7));
}

// Once the object goes, the previous handlers are back.
TEST(SignalCleanup, RestoresThePreviousHandlers) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        SignalCleanup cleanup;
        struct sigaction during {};
        sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace platform
