// The built program in a real terminal where the user's files and the
// terminal itself are at stake: keys typed while the form cannot be seen,
// and the program's ending by signals.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using harness::TerminalSession;
namespace keys = harness::keys;

std::set<std::string> DirectoryEntries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

std::string EnlargeRequest(int rows, int cols) {
    return "Please enlarge the terminal to 80x25 (now " + std::to_string(cols) + "x" +
           std::to_string(rows) + ")";
}

// Resizes to a size that is still too small and waits until the request
// shows it: input sent before has then been read at the small size.
void ResizeSmall(TerminalSession& t, int rows, int cols) {
    t.resize(rows, cols);
    ASSERT_TRUE(t.waitForAnywhere(EnlargeRequest(rows, cols))) << t.screenDump();
}

class XpklinkSafetyTest : public ::testing::Test {
  protected:
    TempDir dir{false};
    std::string cwd = dir.path().string();
};

// What a user typed blind: the three names, Continue in the unseen overwrite
// warning, the generate button, a click on the form's Continue. None of it
// reaches the form; once the terminal is large enough again the form stands
// as it was, and the old module is untouched.
TEST_F(XpklinkSafetyTest, KeysAndClicksWhileTheTerminalIsTooSmallAreDropped) {
    WriteClockFiles(dir.path());
    WriteFile(dir.path() / "CLKLINK.QRN", "old module");
    auto t = StartXpklink(cwd);
    ASSERT_TRUE(t);
    const std::string formRow = t->rowText(6);

    ResizeSmall(*t, 24, 79);
    for (const std::string_view k :
         {std::string_view("clock.bin"), keys::Tab, std::string_view("clock.cpy"), keys::Tab,
          std::string_view("CLKLINK.QRN"), keys::Tab, keys::Enter, keys::Tab, keys::Tab,
          keys::Enter, keys::F1}) {
        t->send(k);
    }
    t->click(21, 38);  // where the form's Continue stands at full size
    // Two more small sizes, each seen: the keys have been read meanwhile.
    ResizeSmall(*t, 24, 78);
    ResizeSmall(*t, 20, 70);

    t->resize(25, 80);
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) { return s.rowText(6) == formRow; }))
        << t->screenDump();
    EXPECT_FALSE(t->waitForAnywhere("Please enlarge", std::chrono::milliseconds(0)));
    EXPECT_FALSE(t->waitForAnywhere("System Status Window", std::chrono::milliseconds(200)))
        << t->screenDump();
    EXPECT_FALSE(t->waitForAnywhere("File Selection Dialog", std::chrono::milliseconds(0)));
    EXPECT_EQ(t->text(6, 45, 25), std::string(25, ' '));
    EXPECT_EQ(t->text(8, 45, 25), std::string(25, ' '));
    EXPECT_EQ(t->cursorRow(), 6);
    EXPECT_EQ(t->cursorCol(), 45);
    EXPECT_TRUE(t->running());
    EXPECT_EQ(ReadFile(dir.path() / "CLKLINK.QRN"), "old module");

    // Keys act again, and Ctrl-C ends the program while it is too small.
    t->send("x");
    ASSERT_TRUE(t->waitForText(6, 45, "x ")) << t->screenDump();
    ResizeSmall(*t, 20, 70);
    t->send(keys::CtrlC);
    EXPECT_EQ(t->waitExit(), 128 + SIGINT);
    t->pump();
    EXPECT_FALSE(t->altScreen());
    EXPECT_TRUE(t->cursorVisible());
    EXPECT_EQ(DirectoryEntries(dir.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "CLKLINK.QRN"}));
}

}  // namespace
