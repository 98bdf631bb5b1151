// SPDX-License-Identifier: MIT
#pragma once
// Running xpklink.exe under wine as a build system runs it, on real files,
// and looking at what it left.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.hpp"
#include "tests/windows/wine_support.hpp"
#include "ui/tests/test_support.hpp"

namespace wine_test {

struct Result {
    int status = -1;  // the exit status, or 128 + the signal
    std::string out;
    std::string err;
};

// The environment in which wine runs the program: in the build's own
// prefix, quietly but for wine's own failure to start a process (below).
inline std::vector<std::string> WineEnvironment() {
    return {"WINEDEBUG=-all,err+virtual",
            "WINEDLLOVERRIDES=mscoree,mshtml=", "WINEPREFIX=" + Setting("XPK_WINE_PREFIX")};
}

// The command that runs xpklink.exe with the arguments.
inline std::vector<std::string> XpklinkCommand(std::vector<std::string> args) {
    args.insert(args.begin(), {Setting("XPK_WINE"), Setting("XPK_WINDOWS_PROGRAM")});
    return args;
}

// In a child: enters cwd, sets the environment and runs the command; 126 or
// 127 when it cannot.
inline int ExecIn(const fs::path& cwd, const std::vector<std::string>& command,
                  const std::vector<std::string>& env) {
    if (chdir(cwd.c_str()) != 0)
        return 126;
    for (const std::string& entry : env)
        putenv(const_cast<char*>(entry.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : command)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
}

// Runs a program in cwd with the arguments, standard input /dev/null,
// standard output and error to files.
inline Result RunIn(const fs::path& cwd, const std::vector<std::string>& command,
                    const std::vector<std::string>& env = {}) {
    TempDir capture;
    const fs::path out = capture.path() / "out", err = capture.path() / "err";
    const ChildEnd end = RunInChild([&] {
        const int in = open("/dev/null", O_RDONLY);
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || o < 0 || e < 0)
            return 126;
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        return ExecIn(cwd, command, env);
    });
    Result r;
    if (!end.exited && end.signal == 0)
        return r;
    r.status = end.status();
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// wine's own end, not the program's: glibc's loader stops the wine process
// on its way out ("Inconsistency detected by ld.so: dl-fini.c: 87", status
// 127), after the program has ended and written its last line. Seen once in
// some thousands of runs on a fresh machine.
inline constexpr std::string_view kWineExitCrash = "Inconsistency detected by ld.so:";
inline bool WineCrashedAtExit(const Result& r) {
    return r.status == 127 && r.err.find(kWineExitCrash) != std::string::npos;
}
// What the program itself wrote to standard error before wine's end.
inline std::string ProgramLines(const Result& r) {
    return WineCrashedAtExit(r) ? r.err.substr(0, r.err.find(kWineExitCrash)) : r.err;
}

// wine's own end before the program ran: about once in some thousands of
// starts, a trivial program's too, wine cannot map the page that it shares
// with every process ("failed to map the shared user data", status 1).
inline constexpr std::string_view kWineStartFailure = "failed to map the shared user data";
inline bool WineFailedToStart(const Result& r) {
    return r.status == 1 && r.out.empty() && r.err.find(kWineStartFailure) != std::string::npos;
}

inline Result XpklinkOnce(const fs::path& cwd, std::vector<std::string> args) {
    return RunIn(cwd, XpklinkCommand(std::move(args)), WineEnvironment());
}

// A run that wine itself ended is run again: before the program ran, or on
// its way out, when the program had ended and runs the same the second
// time.
inline Result Xpklink(const fs::path& cwd, const std::vector<std::string>& args) {
    Result r = XpklinkOnce(cwd, args);
    for (int again = 0; again < 2 && (WineFailedToStart(r) || WineCrashedAtExit(r)); ++again)
        r = XpklinkOnce(cwd, args);
    return r;
}

// Waits until the condition holds; false when it has not after a minute,
// far longer than any machine needs.
inline bool WaitFor(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Every file of the directory with its bytes.
inline std::map<std::string, std::string> Snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? ReadFile(e.path()) : "";
    return files;
}

}  // namespace wine_test
