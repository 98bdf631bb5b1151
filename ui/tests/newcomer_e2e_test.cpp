// SPDX-License-Identifier: MIT
// A newcomer's first command on a clean clone: scripts/run.sh installs what
// is missing, builds the program and opens the form in the directory it was
// called from; called from the top of the clone, in examples/. The clone
// is made whoever owns the tree and whoever runs the test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using namespace std::chrono_literals;
using harness::TerminalSession;
namespace keys = harness::keys;

// Clones the repository at from into to, and tells git's exit status. git
// refuses a repository another user owns ("dubious ownership"), as when
// root runs the suite in a user's tree: the check is lifted for this
// command alone, in the clone and in the upload-pack it starts, which
// does not inherit -c.
int Clone(const fs::path& from, const fs::path& to) {
    const std::string command =
        "git -c safe.directory='*' clone -q "
        "-u \"git -c safe.directory='*' upload-pack\" '" +
        from.string() + "' '" + to.string() + "'";
    return std::system(command.c_str());
}

// Starts run.sh in cwd and waits (through the whole build) for the form.
std::unique_ptr<TerminalSession> StartRunScript(const fs::path& clone, const fs::path& cwd) {
    harness::SessionOptions options;
    options.cwd = cwd.string();
    options.args = {(clone / "scripts" / "run.sh").string()};
    auto t = StartForm("/bin/bash", std::move(options), 480s);
    EXPECT_TRUE(t) << "the form did not come up";
    return t;
}

// Leaves the blank first field, which opens the *.BIN dialog, and tells
// whether its list shows the name.
bool DialogLists(TerminalSession& t, const std::string& name) {
    t.send(keys::kTab);
    return t.waitFor(DialogShown) && t.waitForAnywhere("*.BIN") && t.waitForAnywhere(name);
}

TEST(Newcomer, RunScriptOpensTheFormWhereItIsCalledAndInExamplesFromTheTop) {
    TempDir dir;
    const fs::path clone = dir.path() / "xpklink";
    ASSERT_EQ(Clone(XPK_SOURCE_DIR, clone), 0);

    const fs::path elsewhere = dir.path() / "work";
    fs::create_directory(elsewhere);
    WriteFile(elsewhere / "MINE.BIN", ClockBinary());
    {
        auto t = StartRunScript(clone, elsewhere);
        ASSERT_TRUE(t);
        EXPECT_TRUE(DialogLists(*t, "MINE.BIN")) << t->screenDump();
    }
    {
        auto t = StartRunScript(clone, clone);
        ASSERT_TRUE(t);
        EXPECT_TRUE(DialogLists(*t, "CALENDAR.BIN")) << t->screenDump();
    }
}

TEST(Newcomer, CloneTakesATreeAnotherUserOwns) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a tree to another user";
    TempDir dir;
    const fs::path tree = dir.path() / "theirs";
    const std::string make =
        "git init -q '" + tree.string() + "' && cd '" + tree.string() +
        "' && echo mine >FILE && git add FILE && git -c user.name=u "
        "-c user.email=u@example.org commit -q -m one && "
        "git worktree add -q ../worktree && chown -R 54321:54321 . ../worktree";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    for (const char* from : {"theirs", "worktree"}) {
        SCOPED_TRACE(from);
        const fs::path clone = dir.path() / (std::string(from) + "-clone");
        ASSERT_EQ(Clone(dir.path() / from, clone), 0);
        EXPECT_EQ(ReadFile(clone / "FILE"), "mine\n");
    }
}

}  // namespace
