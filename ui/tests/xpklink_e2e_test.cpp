// SPDX-License-Identifier: MIT
// The built program in a real terminal, used as a user would: what it draws,
// a whole generation typed in, the overwrite warning, Halt, the file
// selection dialog and a failed generation.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/form_layout.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using harness::TerminalSession;
namespace keys = harness::keys;

// Curses colour numbers as the terminal reports them.
constexpr int kBlack = 0, kBlue = 4, kCyan = 6, kGrey = 7, kDarkGrey = 8;

std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

// The number of characters of a UTF-8 text.
int Cells(std::string_view utf8) {
    int n = 0;
    for (char c : utf8) {
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return n;
}

bool Blank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Waits until the cursor stands at the place: the terminal moves it while a
// screen is being drawn.
bool CursorComesTo(TerminalSession& t, int row, int col) {
    return t.waitFor([&](const TerminalSession& s) {
        return s.cursorRow() == row && (col == 0 || s.cursorCol() == col);
    });
}
bool CursorComesTo(TerminalSession& t, const ScreenArea& area) {
    return CursorComesTo(t, area.row, area.col);
}

// Waits until the form's list shows the last lines of the progress lines,
// the cursor on the last.
bool ListComesToShow(TerminalSession& t, const std::vector<std::string>& lines) {
    const ScreenArea& list = MainFormLayout().list;
    return t.waitFor([&](const TerminalSession& s) {
        return LinesShown(s, list) == LastLines(lines, list.rows) &&
               s.cursorRow() == LastLineRow(list, lines.size()) && s.cursorCol() == list.col;
    });
}

std::set<std::string> DirectoryEntries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

class XpklinkTest : public ::testing::Test {
  protected:
    TempDir dir_;
    std::string cwd_ = dir_.path().string();

    // From the list, where the cursor stands after leaving field 3 or after a
    // generation, to the generate button and press it.
    void generateFromList(TerminalSession& t) {
        t.send(keys::kTab);
        t.send(keys::kTab);
        t.send(keys::kEnter);
    }
    bool fileBecomes(TerminalSession& t, const fs::path& path, const std::string& bytes) {
        return t.waitFor(
            [&](const TerminalSession&) { return fs::exists(path) && ReadFile(path) == bytes; });
    }
    // From the list to " Continue " and press it; the program then ends.
    std::optional<int> continueFromList(TerminalSession& t) {
        t.send(keys::kTab);
        t.send(keys::kTab);
        t.send(keys::kTab);
        t.send(keys::kEnter);
        return t.waitExit();
    }
};

TEST_F(XpklinkTest, TitleScreenAndFormAsDrawn) {
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    struct Text {
        int row, col;
        std::string text;
    };
    const std::vector<Text> texts = {
        {1, 17, "Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility"},
        {2, 33, "A.K.A. \"XPKLINK\""},
        {25, 1, "Press F1 For Help"},
        {25, 50, "XPKLINK Interface Utility 1.00 "},
        {4, 5, Repeat("█", 71)},
        {6, 5, "█ XPK Binary File Name                 :"},
        {7, 5, "█ Quorlin 2.1 Function Prototypes      :"},
        {8, 5, "█ Quorlin 3.0 XPK Interface Source Name:"},
        {9, 5, "█ [√] Allow BIN Code To Swap"},
        {10, 5, "█ " + Repeat("═", 67) + " █"},
        {19, 26, " Generate Interface Source "},
        {21, 35, " Continue "},
        {23, 5, "█" + Repeat("▄", 69) + "█"},
    };
    for (const Text& x : texts) {
        EXPECT_EQ(t->text(x.row, x.col, Cells(x.text)), x.text) << x.row;
    }
    struct Colour {
        int row, col, fg, bg;
    };
    const std::vector<Colour> colours = {
        {1, 1, kGrey, kBlue},      {1, 17, kGrey, kBlue},      {2, 80, kGrey, kBlue},
        {3, 1, kBlack, kCyan},     {24, 80, kBlack, kCyan},    {12, 2, kBlack, kCyan},
        {25, 1, kGrey, kBlue},     {25, 79, kGrey, kBlue},     {4, 5, kBlue, kGrey},
        {15, 75, kBlue, kGrey},    {23, 40, kBlue, kGrey},     {6, 7, kBlack, kGrey},
        {10, 7, kDarkGrey, kGrey}, {10, 73, kDarkGrey, kGrey}, {22, 74, kBlack, kGrey},
    };
    for (const Colour& c : colours) {
        const harness::CellView cell = t->cell(c.row, c.col);
        EXPECT_EQ(cell.fg, c.fg) << c.row << "," << c.col;
        EXPECT_EQ(cell.bg, c.bg) << c.row << "," << c.col;
    }
    // The three name fields: blue from column 45 to 69, the frame's grey on
    // either side; the cursor at the start of the first.
    const std::pair<int, int> edges[] = {{44, kGrey}, {45, kBlue}, {69, kBlue}, {70, kGrey}};
    for (const int row : {6, 7, 8}) {
        for (const auto& [col, bg] : edges)
            EXPECT_EQ(t->cell(row, col).bg, bg) << row << "," << col;
    }
    EXPECT_EQ(t->cursorRow(), 6);
    EXPECT_EQ(t->cursorCol(), 45);
    // Leaving the blank first field opens the dialog; out of it, Continue.
    t->send(keys::kBackTab);
    ASSERT_TRUE(t->waitFor(DialogShown)) << t->screenDump();
    t->send(keys::kBackTab);
    t->send(keys::kEnter);
    ASSERT_TRUE(t->waitFor(std::not_fn(DialogShown))) << t->screenDump();
    t->send(keys::kEnter);
    EXPECT_EQ(t->waitExit(), 0) << t->screenDump();
}

// The form that waits for keys sleeps on its terminal with no timer: the
// harness sees it still, so a wait for a screen it does not show ends at
// once, and the program spends nothing while the user thinks.
TEST_F(XpklinkTest, WaitingFormIsStill) {
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->waitUntilStill()) << t->screenDump();
    t->send(keys::kBackTab);  // the dialog opens and waits the same way
    ASSERT_TRUE(t->waitFor(DialogShown)) << t->screenDump();
    EXPECT_TRUE(t->waitUntilStill()) << t->screenDump();
}

// With arguments no screen is started, even in a terminal: a wrong number
// of names is a usage error in two lines.
TEST_F(XpklinkTest, OneNameIsAUsageErrorWithoutAScreen) {
    harness::SessionOptions options;
    options.cwd = cwd_;
    options.args = {"CLOCK.BIN"};
    TerminalSession t(XpklinkPath(), options);
    EXPECT_EQ(t.waitExit(), 2);
    t.pump();
    EXPECT_EQ(t.rowText(1).substr(0, 64),
              "xpklink: expected three names, BINARY PROTOTYPES MODULE, but got");
    EXPECT_EQ(t.rowText(2).substr(0, 22), "Try 'xpklink --help'. ");
    EXPECT_EQ(t.rowText(3), std::string(80, ' '));
}

TEST_F(XpklinkTest, WithoutATerminalItSaysSoAndEnds) {
    const std::string command =
        std::string("cd '") + cwd_ + "' && '" + XpklinkPath() + "' </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(dir_.path() / "out.txt"), "");
    const std::string err = ReadFile(dir_.path() / "err.txt");
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;  // one line
    EXPECT_EQ(DirectoryEntries(dir_.path()), (std::set<std::string>{"out.txt", "err.txt"}));
}

// A whole conversion typed in: the names, the generate button, the module on
// disk to the byte, the progress list's last lines, Continue.
TEST_F(XpklinkTest, GenerationTypedAsAUserWould) {
    const FormLayout& form = MainFormLayout();
    WriteClockFiles(dir_.path());
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(CursorComesTo(*t, form.list)) << t->screenDump();
    EXPECT_EQ(t->text(form.binary.row, form.binary.col, 9), "clock.bin");
    generateFromList(*t);
    ASSERT_TRUE(fileBecomes(*t, dir_.path() / "CLKLINK.QRN", ExpectedClockModule()))
        << t->screenDump();
    const std::vector<std::string> lines = ClockProgressLines();
    ASSERT_TRUE(ListComesToShow(*t, lines)) << t->screenDump();
    // The last line is current.
    EXPECT_EQ(t->cell(LastLineRow(form.list, lines.size()), form.list.col).bg, kCyan);
    EXPECT_EQ(continueFromList(*t), 0);
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "CLKLINK.QRN"}));

    // The command line writes the same bytes for the same names.
    fs::create_directory(dir_.path() / "cli");
    const std::string command = "cd '" + cwd_ + "' && env -u TERM '" + XpklinkPath() +
                                "' clock.bin clock.cpy 'cli\\CLKLINK.QRN' </dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(ReadFile(dir_.path() / "cli" / "CLKLINK.QRN") ==
                ReadFile(dir_.path() / "CLKLINK.QRN"));
}

// While a generation runs, its lines reach the screen. The engine's channel
// stops the generation after its third line, a frame after the first two,
// until the test lets it go on: the three lines stand in the list, the
// cursor on the last, while the module is not there yet.
TEST_F(XpklinkTest, ProgressLinesShowWhileTheGenerationRuns) {
    WriteClockFiles(dir_.path());
    const fs::path gate = dir_.path() / "gate";
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    harness::SessionOptions options;
    options.cwd = cwd_;
    options.args = {gate.string(), "3"};
    auto t = StartForm(XPK_GATED_FORM, std::move(options));
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    generateFromList(*t);
    const std::vector<std::string> lines = ClockProgressLines();
    const ScreenArea& list = MainFormLayout().list;
    ASSERT_TRUE(t->waitFor([&](const TerminalSession& s) {
        for (int i = 0; i < 3; ++i) {
            if (s.text(list.row + i, list.col, Cells(lines[i]) + 1) != lines[i] + " ")
                return false;
        }
        return s.cursorRow() == list.row + 2 && Blank(s.text(list.row + 3, list.col, list.cols));
    })) << t->screenDump();
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "gate"}));

    // Open for writing once the program waits at the gate; then on.
    int fd = -1;
    ASSERT_TRUE(t->waitFor([&](const TerminalSession&) {
        fd = ::open(gate.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0;
    }));
    ASSERT_EQ(::write(fd, "g", 1), 1);
    ::close(fd);
    ASSERT_TRUE(fileBecomes(*t, dir_.path() / "CLKLINK.QRN", ExpectedClockModule()))
        << t->screenDump();
    ASSERT_TRUE(ListComesToShow(*t, lines)) << t->screenDump();
    EXPECT_EQ(continueFromList(*t), 0);
}

// Leaving the module field with an existing name warns; Continue goes on and
// the next generation rewrites the file.
TEST_F(XpklinkTest, OverwriteWarningThenRewrite) {
    WriteClockFiles(dir_.path());
    WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitForAnywhere("CLKLINK.QRN Already Exists Select Continue To"))
        << t->screenDump();
    EXPECT_TRUE(t->waitForAnywhere("Rewrite It.")) << t->screenDump();
    EXPECT_TRUE(t->waitFor(HaltWindowShown));
    t->send(keys::kEnter);  // Continue
    ASSERT_TRUE(t->waitFor(std::not_fn(HaltWindowShown))) << t->screenDump();
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), "old module");
    generateFromList(*t);
    ASSERT_TRUE(fileBecomes(*t, dir_.path() / "CLKLINK.QRN", ExpectedClockModule()))
        << t->screenDump();
    EXPECT_EQ(continueFromList(*t), 0);
}

TEST_F(XpklinkTest, HaltInTheWarningEndsWithNothingGenerated) {
    WriteClockFiles(dir_.path());
    WriteFile(dir_.path() / "CLKLINK.QRN", "old module");
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "clock.bin", "clock.cpy", "CLKLINK.QRN");
    ASSERT_TRUE(t->waitForAnywhere("Already Exists Select")) << t->screenDump();
    t->send(keys::kTab);  // from Continue to Halt
    t->send(keys::kEnter);
    EXPECT_EQ(t->waitExit(), 0);
    EXPECT_EQ(ReadFile(dir_.path() / "CLKLINK.QRN"), "old module");
    EXPECT_EQ(DirectoryEntries(dir_.path()),
              (std::set<std::string>{"clock.bin", "clock.cpy", "CLKLINK.QRN"}));
}

// The blank first field left at once opens the dialog on "*.BIN": normal
// files only, in any case of the name; the chosen one goes into the field.
TEST_F(XpklinkTest, DialogListsMatchingFilesAndFillsTheField) {
    for (const char* name : {"A.BIN", "b.bin", ".HIDDEN.BIN", "note.txt"}) {
        WriteFile(dir_.path() / name, "");
    }
    fs::create_directory(dir_.path() / "DIR.BIN");
    const DialogLayout& dialog = FileDialogLayout();
    const FormLayout& form = MainFormLayout();
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    t->send(keys::kTab);
    ASSERT_TRUE(t->waitFor(DialogShown)) << t->screenDump();
    ASSERT_TRUE(t->waitForText(dialog.mask.row, dialog.mask.col, Showing(dialog.mask, "*.BIN")))
        << t->screenDump();
    EXPECT_TRUE(CursorComesTo(*t, dialog.list)) << t->screenDump();
    const std::vector<std::string> shown = LinesShown(*t, dialog.list);
    ASSERT_EQ(std::set<std::string>(shown.begin(), shown.end()),
              (std::set<std::string>{"A.BIN", "b.bin"}));
    if (shown[0] != "b.bin") {
        t->send(keys::kDown);
    }
    t->send(keys::kEnter);  // accept
    for (int i = 0; i < 3; ++i) {
        t->send(keys::kTab);  // mask, Redisplay Mask, Continue
    }
    t->send(keys::kEnter);
    ASSERT_TRUE(t->waitForText(form.binary.row, form.binary.col,
                               "b.bin" + std::string(form.binary.cols - 5, ' ')))
        << t->screenDump();
    EXPECT_TRUE(t->waitFor(std::not_fn(DialogShown))) << t->screenDump();
    EXPECT_TRUE(CursorComesTo(*t, form.prototype)) << t->screenDump();  // on in field 2
}

// The dialog's Continue stands on the same cells as the form's (a test of
// the two layouts says so): a double click on it closes the dialog, and its
// second press does not go on to end the program.
TEST_F(XpklinkTest, DoubleClickOnTheDialogsContinueClosesOnlyTheDialog) {
    const ScreenArea& button = FileDialogLayout().continue_button;
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    t->send(keys::kBackTab);  // the cursor goes to the form's Continue
    ASSERT_TRUE(t->waitFor(DialogShown)) << t->screenDump();
    t->click(button.row, button.midCol());
    t->click(button.row, button.midCol());
    ASSERT_TRUE(t->waitFor(std::not_fn(DialogShown))) << t->screenDump();
    t->send(keys::kTab);  // still running: from Continue round to field 1
    EXPECT_TRUE(CursorComesTo(*t, MainFormLayout().binary)) << t->screenDump();
    EXPECT_TRUE(t->running());
}

// A binary that ends inside its routine table: the message in the halt
// window, the lines read before it still in the list, no module.
TEST_F(XpklinkTest, FailedGenerationShowsItsMessageAndKeepsItsLines) {
    WriteFile(dir_.path() / "bad.bin", BuildXpk({{"FIRST", false, {Long}}}, 2));
    WriteFile(dir_.path() / "clock.cpy", ClockPrototypes());
    auto t = StartXpklink(cwd_);
    ASSERT_TRUE(t);
    TypeNames(*t, "bad.bin", "clock.cpy", "BAD.QRN");
    generateFromList(*t);
    ASSERT_TRUE(t->waitForAnywhere("Could Not Read Routine Descriptor in bad.bin"))
        << t->screenDump();
    const std::vector<std::string> lines = {
        "Number Of Routines     : 2", "Procedure Name         : FIRST",
        "Number Parameters      : 1", "Parameter Type         : LONG"};
    t->send(keys::kEnter);  // Continue
    ASSERT_TRUE(ListComesToShow(*t, lines)) << t->screenDump();
    EXPECT_FALSE(fs::exists(dir_.path() / "BAD.QRN"));
    EXPECT_EQ(continueFromList(*t), 0);
}

}  // namespace
