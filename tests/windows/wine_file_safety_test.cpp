// SPDX-License-Identifier: MIT
// xpklink.exe under wine while others change its files' directories or end
// it from outside: a directory link swapped during every run sends the
// module over no input and leaves nothing behind, and a run ended by a
// signal (as TerminateProcess or a closed console ends it) leaves no
// temporary file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/windows/wine_run.hpp"
#include "tests/windows/wine_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using namespace wine_test;

// The hidden names in a directory: temporary files left behind.
std::vector<std::string> HiddenNames(const fs::path& dir) {
    std::vector<std::string> hidden;
    for (const std::string& name : NamesIn(dir)) {
        if (name.starts_with("."))
            hidden.push_back(name);
    }
    return hidden;
}

// Every name under the directory, links not followed, with what a link
// leads to.
std::vector<std::string> Tree(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        std::string name = e.path().lexically_relative(dir).string();
        std::error_code error;
        if (e.is_symlink(error))
            name += " -> " + fs::read_symlink(e.path(), error).string();
        names.push_back(name);
    }
    return names;
}

// A symbolic link that a thread of its own keeps pointing at one directory
// and then the other, by an atomic rename every half millisecond, as another
// program could, until the object goes.
class LinkSwapper {
  public:
    LinkSwapper(const fs::path& link, std::string first, std::string second)
        : thread_([this, link, first, second] {
              const std::string swap = link.string() + ".swap";
              for (bool toggle = false; !stop_; toggle = !toggle) {
                  ::unlink(swap.c_str());
                  if (::symlink((toggle ? second : first).c_str(), swap.c_str()) == 0 &&
                      ::rename(swap.c_str(), link.c_str()) == 0)
                      ++swaps_;
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    ~LinkSwapper() {
        stop_ = true;
        thread_.join();
    }
    LinkSwapper(const LinkSwapper&) = delete;
    LinkSwapper& operator=(const LinkSwapper&) = delete;

    long swaps() const { return swaps_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<long> swaps_{0};
    std::thread thread_;
};

// in\clock.bin and in\clock.cpy, an empty real\, and d a link to one or the
// other; each round writes d\clock.cpy. Where d leads to in, that is the
// prototype file itself and must be refused; where it leads to real, the
// module goes there. Whichever it is when the program looks, every later
// step must reach the same directory.
TEST(WineFileSafety, ADirectoryLinkSwappedDuringEveryRunNeitherWritesOverAnInputNorLeavesAFile) {
    constexpr int kRounds = 300;
    TempDir dir;
    const fs::path in = dir.path() / "in", real = dir.path() / "real", ref = dir.path() / "ref";
    for (const fs::path& d : {in, real, ref})
        fs::create_directory(d);
    WriteClockFiles(in);
    const std::string binary = ReadFile(in / "clock.bin");
    const std::string prototypes = ReadFile(in / "clock.cpy");
    const std::vector<std::string> inputs = NamesIn(in);
    // The module as it is written where nothing moves.
    const Result reference =
        Xpklink(dir.path(), {"in\\clock.bin", "in\\clock.cpy", "ref\\clock.cpy"});
    ASSERT_EQ(reference.status, 0) << reference.err;
    const std::string module = ReadFile(ref / "clock.cpy");

    fs::create_directory_symlink("in", dir.path() / "d");
    int placed = 0;
    int refused = 0;
    int silent = 0;
    int wine_crashes = 0;
    int wine_start_failures = 0;
    {
        const LinkSwapper swapper(dir.path() / "d", "in", "real");
        for (int round = 0; round < kRounds; ++round) {
            fs::remove(real / "clock.cpy");
            // Each round once: wine's own end counts apart, and the files
            // are held to the rules of what the program wrote before it.
            const Result r =
                XpklinkOnce(dir.path(), {"in\\clock.bin", "in\\clock.cpy", "d\\clock.cpy"});
            SCOPED_TRACE("round " + std::to_string(round) + ": status " + std::to_string(r.status) +
                         ", output \"" + r.out + "\", error \"" + r.err + "\"");
            ASSERT_EQ(ReadFile(in / "clock.cpy"), prototypes);
            ASSERT_EQ(ReadFile(in / "clock.bin"), binary);
            ASSERT_EQ(NamesIn(in), inputs);
            const bool wine_crashed = WineCrashedAtExit(r);
            wine_crashes += wine_crashed ? 1 : 0;
            if (WineFailedToStart(r)) {
                // The program never ran: nothing placed, the inputs checked
                // above.
                ++wine_start_failures;
                ASSERT_TRUE(NamesIn(real).empty()) << ::testing::PrintToString(Tree(dir.path()));
            } else if (!wine_crashed && r.out.empty() && r.err.empty() && r.status <= 1 &&
                       NamesIn(real).empty()) {
                // A run that ended with nothing on either stream and
                // nothing placed, which the program never does; seen once
                // with status 0 in some tens of thousands.
                ++silent;
            } else if (ProgramLines(r).empty() && (wine_crashed || r.status == 0)) {
                ++placed;
                ASSERT_EQ(NamesIn(real), std::vector<std::string>{"clock.cpy"})
                    << ::testing::PrintToString(Tree(dir.path()));
                ASSERT_EQ(ReadFile(real / "clock.cpy"), module);
            } else {
                ++refused;
                ASSERT_TRUE(wine_crashed || r.status == 1);
                ASSERT_EQ(ProgramLines(r), "xpklink: d\\clock.cpy Is One Of The Input Files\r\n");
                ASSERT_TRUE(NamesIn(real).empty()) << ::testing::PrintToString(Tree(dir.path()));
            }
        }
        EXPECT_GT(swapper.swaps(), kRounds);
    }
    // The link did move under the runs: both ends came. Silent ends and
    // wine's own stay rare: more than a few would be a fault to find, not
    // chance.
    EXPECT_GT(placed, 0);
    EXPECT_GT(refused, 0);
    const int wine_ends = silent + wine_crashes + wine_start_failures;
    EXPECT_LE(wine_ends, 3);
    if (wine_ends > 0)
        std::printf(
            "of %d rounds, wine ended %d before the program ran, %d on its way out, "
            "%d silently\n",
            kRounds, wine_start_failures, wine_crashes, silent);
}

// Standard error is a pipe that no one reads, a page large: the progress
// lines of the worst case, far more than that, stop the program in its
// first burst of them, while it reads the binary, its temporary file made.
// It is ended there from outside; the system removes the file with the
// process, and the old module stays.
TEST(WineFileSafety, ARunEndedFromOutsideLeavesNoTemporaryFile) {
    for (const int sig : {SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        TempDir dir;
        WriteWorstCase(dir.path());
        WriteFile(dir.path() / "SIG.QRN", "old module");
        const std::vector<std::string> names = NamesIn(dir.path());
        int pipe_ends[2];
        ASSERT_EQ(::pipe(pipe_ends), 0);
        ASSERT_GT(::fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096), 0);
        ChildProcess run([&] {
            const int in = ::open("/dev/null", O_RDWR);
            if (in < 0)
                return 126;
            ::dup2(in, 0);
            ::dup2(in, 1);
            ::dup2(pipe_ends[1], 2);
            ::close(pipe_ends[0]);
            return ExecIn(dir.path(), XpklinkCommand({"-v", "WORST.BIN", "WORST.CPY", "SIG.QRN"}),
                          WineEnvironment());
        });
        ::close(pipe_ends[1]);
        ASSERT_TRUE(run.started());
        // The first burst comes once the file was made and marked.
        const bool stopped = WaitFor([&] {
            int held = 0;
            return ::ioctl(pipe_ends[0], FIONREAD, &held) == 0 && held > 0;
        });
        const bool made = HiddenNames(dir.path()).size() == 1;
        run.kill(sig);
        const ChildEnd end = run.wait();
        ::close(pipe_ends[0]);
        ASSERT_TRUE(stopped) << "no progress line came";
        ASSERT_TRUE(made) << "no temporary file";
        EXPECT_FALSE(end.exited && end.code == 0) << end;
        // The wine server closes the process's handles a moment after the
        // process has gone.
        EXPECT_TRUE(WaitFor([&] { return NamesIn(dir.path()) == names; }))
            << ::testing::PrintToString(NamesIn(dir.path()));
        EXPECT_EQ(ReadFile(dir.path() / "SIG.QRN"), "old module");
    }
}

}  // namespace
