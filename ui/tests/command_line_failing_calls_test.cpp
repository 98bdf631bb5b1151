// SPDX-License-Identifier: MIT
// The program where the system's calls fail, as the system sees it: it runs
// under strace, which records its calls and makes one of them fail on
// demand.
//
// A replaced module is durable: written to a temporary file, synced, named
// (a file made without a name), closed and renamed over the old one, and
// then the directory that holds it is synced. A failure of any step up to
// the rename gives "Could Not Write" and leaves the old module byte for
// byte, with nothing beside it. The temporary file is made either way:
// without a name, and named, as where the file system makes no file without
// one.
//
// An input that would make the program wait is one that cannot be opened
// for reading.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ui/tests/command_line_support.hpp"

namespace ui_test {
namespace {

const std::string kOld = "old module\r\n";
constexpr std::size_t kNone = std::string::npos;
const char* const kTraced =
    "trace=openat,read,write,fsync,fdatasync,linkat,close,rename,renameat,renameat2";

// One system call as strace -y writes it: `name(arguments) = result`, each
// descriptor followed by the path it stands for in <>.
struct TracedCall {
    std::string name;
    std::string args;
    std::string result;
};

std::vector<TracedCall> ReadTrace(const fs::path& log) {
    std::vector<TracedCall> calls;
    std::istringstream lines(ReadFile(log));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t open = line.find('(');
        const std::size_t equals = line.rfind(" = ");
        if (open == std::string::npos || equals == std::string::npos || equals < open)
            continue;
        const std::size_t close = line.find_last_not_of(' ', equals);  // strace pads
        if (line[close] != ')')
            continue;
        calls.push_back({line.substr(0, open), line.substr(open + 1, close - open - 1),
                         line.substr(equals + 3)});
    }
    return calls;
}

// The descriptor that a text begins with (an argument, a result); -1 for
// none.
int LeadingFd(const std::string& text) {
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])) != 0)
        ++digits;
    return digits == 0 ? -1 : std::stoi(text.substr(0, digits));
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

bool IsSync(const TracedCall& call) {
    return call.name == "fsync" || call.name == "fdatasync";
}

// Where the steps of replacing e/X.QRN stand in a trace; kNone for a step
// that is not there.
struct Steps {
    std::size_t create = kNone;  // the temporary file made
    bool named = false;          // made with a name
    std::vector<std::size_t> writes;
    std::size_t sync = kNone;  // the temporary file synced
    std::size_t link = kNone;  // a name given to it
    std::size_t close = kNone;
    std::size_t rename = kNone;    // renamed over the module
    std::size_t dir_sync = kNone;  // the directory synced after that
};

Steps FindSteps(const std::vector<TracedCall>& calls) {
    Steps steps;
    int fd = -1;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const TracedCall& call = calls[i];
        const bool on_temporary = fd >= 0 && LeadingFd(call.args) == fd;
        if (steps.create == kNone) {
            if (call.name == "openat" && LeadingFd(call.result) >= 0 &&
                (Has(call.args, "O_TMPFILE") || Has(call.args, "\".X.QRN."))) {
                steps.create = i;
                steps.named = !Has(call.args, "O_TMPFILE");
                fd = LeadingFd(call.result);
            }
        } else if (steps.close == kNone) {
            if (call.name == "write" && on_temporary)
                steps.writes.push_back(i);
            else if (IsSync(call) && on_temporary && steps.sync == kNone)
                steps.sync = i;
            else if (call.name == "linkat" &&
                     (Has(call.args, "/proc/self/fd/" + std::to_string(fd) + "\"") ||
                      (on_temporary && Has(call.args, "AT_EMPTY_PATH"))))
                steps.link = i;
            else if (call.name == "close" && on_temporary)
                steps.close = i;
        }
        if (Has(call.name, "rename") && Has(call.args, ", \"X.QRN\"") && steps.rename == kNone)
            steps.rename = i;
        else if (steps.rename != kNone && IsSync(call) && Has(call.args, "/e>") &&
                 steps.dir_sync == kNone)
            steps.dir_sync = i;
    }
    return steps;
}

// The number that strace's `when=` gives the call at index: how many calls of
// its name come up to it, itself included.
std::size_t Ordinal(const std::vector<TracedCall>& calls, std::size_t index) {
    std::size_t count = 0;
    for (std::size_t i = 0; i <= index; ++i)
        count += calls[i].name == calls[index].name ? 1 : 0;
    return count;
}

std::string Inject(const std::string& name, const char* error, std::size_t when = 0) {
    return "inject=" + name + ":error=" + error +
           (when == 0 ? "" : ":when=" + std::to_string(when));
}

bool StraceRuns() {
    return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

enum class Temporary { Unnamed, Named };

// Runs the program on clock.bin and clock.cpy to e/X.QRN, under strace.
class TracedRun : public CommandLineTest {
  protected:
    void SetUp() override {
        if (!StraceRuns())
            GTEST_SKIP() << "strace cannot run here (scripts/install-deps.sh test installs it)";
        CommandLineTest::SetUp();
        fs::create_directory(path("e"));
    }

    // The run with the injections given and those of kind_, from an old
    // module; gives the calls, and result_ the program's end.
    std::vector<TracedCall> trace(const std::vector<std::string>& injections) {
        WriteFile(path("e/X.QRN"), kOld);
        const fs::path log = logs_.path() / "trace";
        RunSetting setting;
        setting.run_under = {"/usr/bin/env", "strace", "-qq",   "-y", "-o",
                             log.string(),   "-e",     kTraced, "-e", "signal=none"};
#ifdef XPK_SANITIZED
        // LeakSanitizer cannot run under ptrace; the other checks can.
        setting.environment = {"ASAN_OPTIONS=detect_leaks=0"};
#endif
        for (const std::string& injection : kind_)
            setting.run_under.insert(setting.run_under.end(), {"-e", injection});
        for (const std::string& injection : injections)
            setting.run_under.insert(setting.run_under.end(), {"-e", injection});
        result_ = run({"clock.bin", "clock.cpy", "e/X.QRN"}, setting);
        return ReadTrace(log);
    }

    // The program failed with the message, and left the old module alone.
    void expectFailed(const std::string& message) {
        EXPECT_EQ(result_.status, 1);
        EXPECT_EQ(result_.out, "");
        EXPECT_EQ(result_.err, "xpklink: " + message + "\n");
        EXPECT_EQ(ReadFile(path("e/X.QRN")), kOld);
        EXPECT_EQ(NamesIn(path("e")), std::vector<std::string>{"X.QRN"});
    }

    std::vector<std::string> kind_;
    RunResult result_;
    TempDir logs_;
};

class DurableSteps : public TracedRun, public ::testing::WithParamInterface<Temporary> {
  protected:
    void SetUp() override {
        TracedRun::SetUp();
        if (IsSkipped())
            return;
        // A file without a name is what the program makes where it can; a
        // named one where the system refuses that, as strace makes it do.
        const std::vector<TracedCall> plain = trace({});
        const Steps steps = FindSteps(plain);
        ASSERT_NE(steps.create, kNone) << "no temporary file in the trace";
        if (GetParam() == Temporary::Unnamed && steps.named)
            GTEST_SKIP() << "this file system makes no files without a name (O_TMPFILE)";
        if (GetParam() == Temporary::Named && !steps.named)
            kind_ = {Inject("openat", "EOPNOTSUPP", Ordinal(plain, steps.create))};
    }
};

// Written, synced and named before it is closed, closed before it is put in
// place, and the directory synced once it is: at no moment can a crash
// leave anything but the old module or the whole new one under its name.
TEST_P(DurableSteps, ComeInOrder) {
    const std::vector<TracedCall> calls = trace({});
    ASSERT_EQ(result_.status, 0) << result_.err;
    EXPECT_EQ(result_.out + result_.err, "");
    EXPECT_TRUE(ReadFile(path("e/X.QRN")) == ClockModule("clock.bin", "X"));
    EXPECT_EQ(NamesIn(path("e")), std::vector<std::string>{"X.QRN"});

    const Steps steps = FindSteps(calls);
    ASSERT_NE(steps.create, kNone);
    EXPECT_EQ(steps.named, GetParam() == Temporary::Named);
    // A named file is made only where no file is: one there is never opened.
    if (steps.named) {
        EXPECT_TRUE(Has(calls[steps.create].args, "O_CREAT|O_EXCL")) << calls[steps.create].args;
    }
    ASSERT_FALSE(steps.writes.empty()) << "no write to the temporary file";
    ASSERT_NE(steps.sync, kNone) << "the temporary file is never synced";
    ASSERT_NE(steps.close, kNone) << "the temporary file is never closed";
    ASSERT_NE(steps.rename, kNone) << "nothing is renamed over the module";
    ASSERT_NE(steps.dir_sync, kNone) << "the directory is not synced after the rename";
    EXPECT_LT(steps.writes.back(), steps.sync);
    EXPECT_LT(steps.sync, steps.close);
    EXPECT_LT(steps.close, steps.rename);
    EXPECT_LT(steps.rename, steps.dir_sync);
    if (steps.named) {
        EXPECT_EQ(steps.link, kNone);
    } else {
        ASSERT_NE(steps.link, kNone) << "the file without a name is never named";
        EXPECT_LT(steps.sync, steps.link);
        EXPECT_LT(steps.link, steps.close);
    }
}

// Each step failing in turn, as a full disk, a lost connection to the
// server or a quota would make it: up to the rename the old module stays and
// nothing is left beside it; once the module is in place a failed sync of
// the directory loses nothing, and the program says no failure.
TEST_P(DurableSteps, AFailedStepKeepsTheOldModule) {
    const std::vector<TracedCall> calls = trace({});
    ASSERT_EQ(result_.status, 0) << result_.err;
    const Steps steps = FindSteps(calls);
    struct Case {
        const char* what;
        std::string injection;
        const char* reason;  // empty: the module is put in place
    };
    const auto at = [&calls](std::size_t index, const char* error) {
        return index == kNone ? std::string("inject=none")
                              : Inject(calls[index].name, error, Ordinal(calls, index));
    };
    std::vector<Case> cases{
        {"the write", at(steps.writes.empty() ? kNone : steps.writes.front(), "ENOSPC"),
         "No space left on device"},
        {"the sync of the file", Inject("fsync,fdatasync", "EIO"), "Input/output error"},
        {"the close", at(steps.close, "EDQUOT"), "Disk quota exceeded"},
        {"the rename", Inject("rename,renameat,renameat2", "ENOSPC"), "No space left on device"},
        {"the sync of the directory", at(steps.dir_sync, "EIO"), ""},
    };
    if (!steps.named)
        cases.push_back({"the name given", Inject("linkat", "EIO"), "Input/output error"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.injection, "inject=none") << "the step is not in the trace";
        const std::vector<TracedCall> failed = trace({c.injection});
        bool injected = false;
        for (const TracedCall& call : failed)
            injected = injected || Has(call.result, "(INJECTED)");
        EXPECT_TRUE(injected) << "strace made nothing fail";
        if (*c.reason != '\0') {
            expectFailed(std::string("Could Not Write e/X.QRN (") + c.reason + ")");
        } else {
            EXPECT_EQ(result_.status, 0);
            EXPECT_EQ(result_.out + result_.err, "");
            EXPECT_TRUE(ReadFile(path("e/X.QRN")) == ClockModule("clock.bin", "X"));
            EXPECT_EQ(NamesIn(path("e")), std::vector<std::string>{"X.QRN"});
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DurableSteps,
                         ::testing::Values(Temporary::Unnamed, Temporary::Named),
                         [](const auto& info) {
                             return info.param == Temporary::Unnamed ? "Unnamed" : "Named";
                         });

// An input that the system calls regular but that has nothing to give now
// (a pseudo-file) would make the program wait: it cannot be opened for
// reading, at its first read as at a later one, and the module stays. Any
// other failed read is the reader's own failure.
TEST_F(TracedRun, AnInputThatWouldBlockCannotBeOpenedForReading) {
    const std::vector<TracedCall> calls = trace({});
    ASSERT_EQ(result_.status, 0) << result_.err;
    // The reads of an input, by its name in the trace.
    const auto reads = [&calls](const std::string& name) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].name == "read" && Has(calls[i].args, "/" + name + ">"))
                found.push_back(i);
        }
        return found;
    };
    const std::vector<std::size_t> binary = reads("clock.bin");
    const std::vector<std::size_t> prototypes = reads("clock.cpy");
    ASSERT_GE(binary.size(), 2u);
    ASSERT_FALSE(prototypes.empty());
    struct Case {
        const char* what;
        std::size_t read;
        const char* error;
        std::string message;
    };
    const std::vector<Case> cases{
        {"the binary's first read", binary[0], "EAGAIN",
         "Could Not Open clock.bin For Reading (Resource temporarily unavailable)"},
        {"a later read of the binary", binary[1], "EAGAIN",
         "Could Not Open clock.bin For Reading (Resource temporarily unavailable)"},
        {"the prototypes' read", prototypes[0], "EAGAIN",
         "Could Not Open clock.cpy For Reading (Resource temporarily unavailable)"},
        {"the binary's read failing", binary[0], "EIO",
         "Could Not Read clock.bin (Input/output error)"},
        {"the prototypes' read failing", prototypes[0], "EIO",
         "Could not read clock.cpy (Input/output error)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trace({Inject("read", c.error, Ordinal(calls, c.read))});
        expectFailed(c.message);
    }
}

}  // namespace
}  // namespace ui_test
