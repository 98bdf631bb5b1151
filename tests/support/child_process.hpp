// SPDX-License-Identifier: MIT
#pragma once
// A forked child that runs a piece of a test under limits of its own (memory,
// file size, open files, core files, time), so that neither the limits nor a
// crash or an end of the program reach the test itself; and how it ended.

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <ostream>

namespace test_support {

// The child's exit status when a limit could not be set, and when its body
// threw.
inline constexpr int kChildLimitRefused = 122;
inline constexpr int kChildThrew = 123;

// The limits a child runs under; an empty one stays as the test's.
struct ChildLimits {
    std::optional<rlim_t> address_space = std::nullopt;  // RLIMIT_AS, bytes
    // RLIMIT_FSIZE, bytes. SIGXFSZ is then ignored, as the program ignores
    // it, so that a write beyond the limit fails with EFBIG.
    std::optional<rlim_t> file_size = std::nullopt;
    std::optional<rlim_t> open_files = std::nullopt;  // RLIMIT_NOFILE
    bool core_file = true;  // false: RLIMIT_CORE 0, for a signal that dumps one
    // SIGALRM after so many seconds: a child that should end at once but
    // hangs ends and fails instead of stopping the test.
    unsigned alarm_seconds = 0;
};

// How a child ended: by an exit status, or by a signal.
struct ChildEnd {
    bool exited = false;
    int code = -1;   // the exit status, when exited
    int signal = 0;  // the signal that ended it, when not

    static ChildEnd exitedWith(int code) { return {true, code, 0}; }
    static ChildEnd killedBy(int signal) { return {false, -1, signal}; }
    // As a shell gives it: the exit status, or 128 plus the signal.
    int status() const { return exited ? code : 128 + signal; }

    friend bool operator==(const ChildEnd&, const ChildEnd&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ChildEnd& end) {
        if (end.exited)
            return out << "exit " << end.code;
        if (end.signal == 0)
            return out << "not ended";
        return out << "signal " << end.signal;
    }
};

// Sets the limits in the calling process; false when one is refused.
inline bool ApplyLimits(const ChildLimits& limits) {
    const auto set = [](int resource, std::optional<rlim_t> value) {
        if (!value)
            return true;
        const rlimit limit{*value, *value};
        return ::setrlimit(resource, &limit) == 0;
    };
    if (limits.file_size)
        ::signal(SIGXFSZ, SIG_IGN);
    if (!set(RLIMIT_AS, limits.address_space) || !set(RLIMIT_FSIZE, limits.file_size) ||
        !set(RLIMIT_NOFILE, limits.open_files) ||
        !set(RLIMIT_CORE, limits.core_file ? std::nullopt : std::optional<rlim_t>(0)))
        return false;
    if (limits.alarm_seconds != 0)
        ::alarm(limits.alarm_seconds);
    return true;
}

// A child forked at construction: it sets the limits, runs body and ends
// with the status body returns, without running anything of the test's on
// its way out. A child still running when the object goes is killed and
// reaped.
class ChildProcess {
  public:
    explicit ChildProcess(const std::function<int()>& body, const ChildLimits& limits = {})
        : pid_(::fork()) {
        if (pid_ != 0)
            return;
        int status = kChildLimitRefused;
        if (ApplyLimits(limits)) {
            try {
                status = body();
            } catch (...) {
                status = kChildThrew;
            }
        }
        ::_exit(status);
    }
    ~ChildProcess() {
        if (pid_ > 0 && !end_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Whether the fork worked.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool kill(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }

    // Waits for the child to end; a child that could not be forked or
    // waited for is "not ended".
    ChildEnd wait() {
        if (end_)
            return *end_;
        int status = 0;
        pid_t waited = -1;
        if (pid_ > 0) {
            do {
                waited = ::waitpid(pid_, &status, 0);
            } while (waited < 0 && errno == EINTR);
        }
        if (waited != pid_)
            end_ = ChildEnd{};
        else if (WIFEXITED(status))
            end_ = ChildEnd::exitedWith(WEXITSTATUS(status));
        else
            end_ = ChildEnd::killedBy(WTERMSIG(status));
        return *end_;
    }

  private:
    pid_t pid_;
    std::optional<ChildEnd> end_;
};

// Runs body in a child under the limits and waits for its end.
inline ChildEnd RunInChild(const std::function<int()>& body, const ChildLimits& limits = {}) {
    return ChildProcess(body, limits).wait();
}

}  // namespace test_support
