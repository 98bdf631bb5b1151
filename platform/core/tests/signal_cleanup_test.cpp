// SPDX-License-Identifier: MIT
#include "platform/core/signal_cleanup.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/exit_cleanup.hpp"

namespace platform {
namespace {

// A child registers a half-written file, installs the clean-up and is ended
// by the signal: the file is gone and the parent sees the signal itself.
TEST(SignalCleanup, ASignalRemovesTheRegisteredFileAndStillEndsTheProgram) {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/xpk-sig-XXXXXX";
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    const std::string path = templ + "/.partial";

    for (const int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGSEGV, SIGRTMIN}) {
        std::ofstream(path) << "partial";
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const rlimit no_core{0, 0};  // SIGQUIT and SIGSEGV would dump one
            setrlimit(RLIMIT_CORE, &no_core);
            SignalCleanup cleanup;
            if (!RegisterExitCleanup(path.c_str()))
                _exit(3);
            raise(sig);
            _exit(4);  // not reached
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        struct stat st;
        EXPECT_NE(stat(path.c_str(), &st), 0) << "left behind after signal " << sig;
    }
    std::filesystem::remove_all(templ);
}

// A signal ignored when the program started (nohup) stays ignored.
TEST(SignalCleanup, ASignalIgnoredAtStartStaysIgnored) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGHUP, SIG_IGN);
        SignalCleanup cleanup;
        raise(SIGHUP);
        _exit(7);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 7);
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
