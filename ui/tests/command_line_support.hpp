// SPDX-License-Identifier: MIT
#pragma once
// Running the built program as a build system runs it: on real files, with
// standard input not a terminal and TERM unset; and what a directory holds
// before and after, to show that nothing changed.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

struct RunSetting {
    // The limit on open files in the program, 0 for the usual one.
    rlim_t max_files = 0;
    // Where standard output goes; empty: a file that the result reads.
    std::string out_path = {};
};

// Runs the program in cwd with the arguments; standard input is /dev/null,
// the environment holds only PATH and a UTF-8 locale.
inline RunResult RunXpklink(const fs::path& cwd, const std::vector<std::string>& args,
                            const RunSetting& setting = {}) {
    TempDir capture;
    const fs::path out =
        setting.out_path.empty() ? capture.path() / "out" : fs::path(setting.out_path);
    const fs::path err = capture.path() / "err";
    // Opened here, so that the child needs no descriptor of its own beyond
    // the three it is given, whatever its limit.
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ChildLimits limits;
    if (setting.max_files != 0)
        limits.open_files = setting.max_files;
    RunResult r;
    if (in >= 0 && o >= 0 && e >= 0) {
        const ChildEnd end = RunInChild(
            [&] {
                if (chdir(cwd.c_str()) != 0 || dup2(in, 0) != 0 || dup2(o, 1) != 1 ||
                    dup2(e, 2) != 2)
                    return 126;
                // Only the three standard descriptors go on to the program.
                close_range(3, ~0U, 0);
                std::vector<char*> argv{const_cast<char*>(XPKLINK_PATH)};
                for (const std::string& a : args)
                    argv.push_back(const_cast<char*>(a.c_str()));
                argv.push_back(nullptr);
                char path[] = "PATH=/usr/bin:/bin";
                char lang[] = "LC_ALL=C.UTF-8";
                char* env[] = {path, lang, nullptr};
                execve(XPKLINK_PATH, argv.data(), env);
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
    if (setting.out_path.empty())
        r.out = ReadFile(out);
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
