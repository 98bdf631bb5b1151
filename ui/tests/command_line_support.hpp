// SPDX-License-Identifier: MIT
#pragma once
// Running the built program as a build system runs it: on real files, with
// standard input not a terminal and TERM unset; and what a directory holds
// before and after, to show that nothing changed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/child_process.hpp"
#include "ui/tests/test_support.hpp"

namespace ui_test {

struct RunResult {
    int status = -1;  // the exit status, or 128 + the signal
    std::string out;
    std::string err;
};

// What a standard stream of the program is.
enum class Stream {
    Captured,    // a file that the result reads
    Closed,      // closed when the program starts
    Full,        // /dev/full: every write fails with ENOSPC
    BrokenPipe,  // a pipe whose reader has gone: every write fails with EPIPE
};

inline const char* StreamName(Stream stream) {
    switch (stream) {
        case Stream::Captured:
            return "captured";
        case Stream::Closed:
            return "closed";
        case Stream::Full:
            return "/dev/full";
        case Stream::BrokenPipe:
            return "a broken pipe";
    }
    return "?";
}

struct RunSetting {
    // The limit on open files in the program, 0 for the usual one.
    rlim_t max_files = 0;
    // Where standard output goes when captured; empty: a file that the
    // result reads.
    std::string out_path = {};
    Stream out = Stream::Captured;
    Stream err = Stream::Captured;
    // Entries added to the environment ("POSIXLY_CORRECT=1").
    std::vector<std::string> environment = {};
    // The program's address space, bytes; 0 for the usual one.
    rlim_t address_space = 0;
    // A command that runs the program, its path and options ({"/usr/bin/strace",
    // "-o", "log"}); empty: the program runs on its own.
    std::vector<std::string> run_under = {};
};

// Runs the program in cwd with the arguments; standard input is /dev/null,
// the environment holds only PATH, a UTF-8 locale and what the setting adds.
inline RunResult RunXpklink(const fs::path& cwd, const std::vector<std::string>& args,
                            const RunSetting& setting = {}) {
    TempDir capture;
    const fs::path out =
        setting.out_path.empty() ? capture.path() / "out" : fs::path(setting.out_path);
    const fs::path err = capture.path() / "err";
    // Opened here, so that the child needs no descriptor of its own beyond
    // the three it is given, whatever its limit. A stream that is not
    // captured gets its own descriptor; -1 stands for a closed one.
    int broken[2] = {-1, -1};
    if ((setting.out == Stream::BrokenPipe || setting.err == Stream::BrokenPipe) &&
        pipe2(broken, O_CLOEXEC) == 0)
        close(broken[0]);
    const auto open_stream = [&](Stream stream, const fs::path& captured) {
        switch (stream) {
            case Stream::Captured:
                return open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            case Stream::Closed:
                return -1;
            case Stream::Full:
                return open("/dev/full", O_WRONLY | O_CLOEXEC);
            case Stream::BrokenPipe:
                return fcntl(broken[1], F_DUPFD_CLOEXEC, 3);
        }
        return -1;
    };
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int o = open_stream(setting.out, out);
    const int e = open_stream(setting.err, err);
    if (broken[1] >= 0)
        close(broken[1]);
    ChildLimits limits;
    if (setting.max_files != 0)
        limits.open_files = setting.max_files;
    if (setting.address_space != 0)
        limits.address_space = setting.address_space;
    // A program that should answer at once but hangs fails the test.
    limits.alarm_seconds = 120;
    RunResult r;
    const bool opened = in >= 0 && (o >= 0 || setting.out == Stream::Closed) &&
                        (e >= 0 || setting.err == Stream::Closed);
    if (opened) {
        const ChildEnd end = RunInChild(
            [&] {
                const auto place = [](int fd, int target) {
                    return fd < 0 ? close(target) == 0 || errno == EBADF
                                  : dup2(fd, target) == target;
                };
                if (chdir(cwd.c_str()) != 0 || !place(in, 0) || !place(o, 1) || !place(e, 2))
                    return 126;
                // Only the standard descriptors go on to the program.
                close_range(3, ~0U, 0);
                std::vector<char*> argv;
                for (const std::string& a : setting.run_under)
                    argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(const_cast<char*>(XPKLINK_PATH));
                for (const std::string& a : args)
                    argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(nullptr);
                std::vector<std::string> entries{"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
                entries.insert(entries.end(), setting.environment.begin(),
                               setting.environment.end());
                std::vector<char*> env;
                for (std::string& entry : entries)
                    env.push_back(entry.data());
                env.push_back(nullptr);
                execve(argv[0], argv.data(), env.data());
                return 127;
            },
            limits);
        r.status = end.status();
    }
    for (const int fd : {in, o, e}) {
        if (fd >= 0)
            close(fd);
    }
    if (r.status < 0)
        return r;
    if (setting.out == Stream::Captured && setting.out_path.empty())
        r.out = ReadFile(out);
    if (setting.err == Stream::Captured)
        r.err = ReadFile(err);
    return r;
}

// Every entry of the directory with its bytes and its modification time, so
// that a file written again with the same bytes shows too.
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        struct stat st {};
        lstat(e.path().c_str(), &st);
        files[fs::relative(e.path(), dir).string()] =
            std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
            (e.is_regular_file() ? ReadFile(e.path()) : "");
    }
    return files;
}

inline std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A directory for one test with clock.bin and clock.cpy in it.
class CommandLineTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteClockFiles(dir_.path()); }
    RunResult run(const std::vector<std::string>& args, const RunSetting& setting = {}) {
        return RunXpklink(dir_.path(), args, setting);
    }
    fs::path path(const std::string& name) const { return dir_.path() / name; }
    TempDir dir_;
};

}  // namespace ui_test
