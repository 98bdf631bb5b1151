// SPDX-License-Identifier: MIT
// A newcomer's first command on a clean clone: scripts/run.sh installs what
// is missing, builds the program and opens the form in the directory it was
// called from; called from the top of the clone, in examples/.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using namespace std::chrono_literals;
using harness::TerminalSession;
namespace keys = harness::keys;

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
    return t.waitForText(4, 30, "File Selection Dialog") && t.waitForText(17, 31, "Mask :*.BIN") &&
           t.waitForText(6, 31, name);
}

TEST(Newcomer, RunScriptOpensTheFormWhereItIsCalledAndInExamplesFromTheTop) {
    TempDir dir;
    const fs::path clone = dir.path() / "xpklink";
    const std::string command = "git clone -q '" XPK_SOURCE_DIR "' '" + clone.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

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

}  // namespace
