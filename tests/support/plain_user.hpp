// SPDX-License-Identifier: MIT
#pragma once
// Tests run as a plain user when the suite runs as root. The rules that hang
// on who owns what (links in shared directories, a file that another user
// may not replace) read otherwise for root, who may act for any owner, so
// the tables of such rules run a second time as the user nobody.

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/child_process.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace test_support {

constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Makes the calling process the user nobody for good, without supplementary
// groups; false when the system refuses (not root).
inline bool BecomeNobody() {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(kNoGroup, kNoGroup, kNoGroup) == 0 &&
           ::setresuid(kNobody, kNobody, kNobody) == 0;
}

struct PlainUserRun {
    ChildEnd end;
    std::string output;  // what the tests printed
};

// How the run ends when nobody could run neither the copy of the program
// nor the program itself (TMPDIR mounted noexec, a build directory that only
// its owner may enter).
constexpr int kProgramNotRun = 127;

// Runs the tests of this program that filter selects (as --gtest_filter
// takes it) again as nobody: a copy of the program that nobody may run
// (else the program where it is), in a directory of its own, which is the
// working directory and TMPDIR too. Exit 126 when the child could not become
// nobody.
inline PlainUserRun RerunAsNobody(const std::string& filter) {
    namespace fs = std::filesystem;
    const fs::path original = fs::read_symlink("/proc/self/exe");
    const TempDir dir;
    fs::permissions(dir.path(), fs::perms(0755));
    const fs::path program = dir.path() / "tests";
    fs::copy_file("/proc/self/exe", program);
    fs::permissions(program, fs::perms(0755));
    const fs::path home = dir.path() / "home";
    fs::create_directory(home);
    const fs::path log = dir.path() / "output";
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    PlainUserRun run;
    if (out < 0 || ::chown(home.c_str(), kNobody, kNoGroup) != 0) {
        run.output = "cannot prepare " + dir.path().string();
        return run;
    }
    run.end = RunInChild([&] {
        if (::dup2(out, 1) != 1 || ::dup2(out, 2) != 2 || !BecomeNobody() ||
            ::chdir(home.c_str()) != 0 || ::setenv("TMPDIR", home.c_str(), 1) != 0)
            return 126;
        const std::string selected = "--gtest_filter=" + filter;
        ::execl(program.c_str(), program.c_str(), selected.c_str(), static_cast<char*>(nullptr));
        ::execl(original.c_str(), original.c_str(), selected.c_str(), static_cast<char*>(nullptr));
        return kProgramNotRun;
    });
    ::close(out);
    run.output =
        run.end == ChildEnd::exitedWith(kProgramNotRun)
            ? "the user nobody can run neither " + program.string() + " nor " + original.string()
            : ReadFile(log);
    return run;
}

// How many tests the run passed, by its summary line; 0 when it has none.
inline int PassedTests(const std::string& output) {
    const std::string summary = "[  PASSED  ] ";
    const std::size_t at = output.rfind(summary);
    return at == std::string::npos ? 0 : std::atoi(output.c_str() + at + summary.size());
}

}  // namespace test_support
