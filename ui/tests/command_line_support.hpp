// SPDX-License-Identifier: MIT
#pragma once
// Running the built program as a build system runs it: on real files, with
// standard input not a terminal and TERM unset; and what a directory holds
// before and after, to show that nothing changed.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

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
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0)
            _exit(126);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        // Only the three standard descriptors go on to the program.
        close_range(3, ~0U, 0);
        if (setting.max_files != 0) {
            const rlimit limit{setting.max_files, setting.max_files};
            if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
                _exit(126);
        }
        std::vector<char*> argv{const_cast<char*>(XPKLINK_PATH)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        char path[] = "PATH=/usr/bin:/bin";
        char lang[] = "LC_ALL=C.UTF-8";
        char* env[] = {path, lang, nullptr};
        execve(XPKLINK_PATH, argv.data(), env);
        _exit(127);
    }
    RunResult r;
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

// The engine's golden module, for the names a test gives on the command line.
inline std::string GoldenModule(const std::string& binary_name, const std::string& module_base,
                                const std::string& init_base = "clock") {
    std::string module = ReadFile(XPK_ENGINE_GOLDEN_DIR "/clock_example.qrn");
    auto replace = [&module](const std::string& from, const std::string& to) {
        const std::size_t at = module.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("no " + from + " in the golden module");
        module.replace(at, from.size(), to);
    };
    replace("BININIT(1,'c:\\libs\\clock.bin')", "BININIT(1,'" + binary_name + "')");
    replace("MODULE('CLOCKLNK')", "MODULE('" + module_base + "')");
    replace("INIT_clock\tPROCEDURE", "INIT_" + init_base + "\tPROCEDURE");
    return module;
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
