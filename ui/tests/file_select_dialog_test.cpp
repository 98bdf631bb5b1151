// SPDX-License-Identifier: MIT
// The file selection dialog on the headless terminal: what it lists, what it
// hands back in each case, and how the mask and Redisplay Mask act.

#include "ui/file_select_dialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ui/tests/form_layout.hpp"
#include "ui/tests/form_test_support.hpp"
#include "ui/tests/test_support.hpp"

namespace {

using namespace ui_test;
using platform::Completion;
using platform::Key;

// Where the dialog's list stands on the screen.
const ScreenArea& List() {
    return FileDialogLayout().list;
}

class FileSelectDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directory(dir_.path() / "sub");
        for (const char* name : {"A.BIN", "b.bin", "NOTE.TXT", "sub/C.BIN", ".HID.BIN"}) {
            WriteFile(dir_.path() / name, "");
        }
        std::filesystem::create_directory(dir_.path() / "DIR.BIN");
    }

    std::vector<std::string> shownEntries(const platform::Screen& s, int rows = 10) {
        return ShownLines(s, List().row, List().col, List().cols, rows);
    }
    void pressKeys(std::initializer_list<Key> keys) {
        for (Key k : keys) {
            terminal_.push(k);
        }
    }
    // Replaces the mask field's text; the cursor must stand in it.
    void retypeMask(std::string_view mask) {
        pressKeys({Key::End});
        for (int i = 0; i < 12; ++i) {
            terminal_.push(Key::Backspace);
        }
        terminal_.type(mask);
    }

    TempDir dir_{TempDir::Enter};
    platform::HeadlessTerminal terminal_;
    platform::WindowStack window_stack_{terminal_};
    std::string selected_;
};

// The window's own frame, title, prompt and buttons, cell by cell.
TEST_F(FileSelectDialogTest, FrameAsPainted) {
    ui::FileSelection dialog(window_stack_, "*.BIN", selected_);
    const platform::Screen& s = window_stack_.screen();
    struct Run {
        int row, col;
        std::string bytes;
        platform::Attr attr;
    };
    const std::string full = "\xDB", half = "\xDC";
    std::string bottom = full;
    for (int i = 0; i < 23; ++i) {
        bottom += half;
    }
    bottom += full;
    const std::vector<Run> runs = {
        {4, 28, full + full, 0x70},
        {4, 30, "File Selection Dialog", 0x71},
        {4, 51, full + full, 0x1F},
        {5, 28, full, 0x71},
        {22, 52, full, 0x71},
        {23, 28, bottom, 0x71},
        {5, 29, std::string(23, ' '), 0x17},
        {17, 31, "Mask :", 0x17},
        {19, 32, " Redisplay Mask ", 0x30},
        {21, 35, " Continue ", 0x30},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(std::to_string(r.row) + "," + std::to_string(r.col));
        EXPECT_EQ(ScreenText(s, r.row, r.col, static_cast<int>(r.bytes.size())), r.bytes);
        for (std::size_t i = 0; i < r.bytes.size(); ++i) {
            EXPECT_EQ(s.at(r.row, r.col + static_cast<int>(i)).attr, r.attr) << i;
        }
    }
    EXPECT_EQ(ScreenText(s, 17, 37, 12), Padded("*.BIN", 12));
}

// The dialog's Continue stands on the cells of the form's, caption and all:
// where the user clicks or presses the form's Continue while the dialog is
// open, the dialog's takes it, and a double click there closes the dialog
// without going on to end the program.
TEST(FileSelectDialogLayout, ItsContinueCoversTheFormsContinue) {
    const ScreenArea& dialog = FileDialogLayout().continue_button;
    const ScreenArea& form = MainFormLayout().continue_button;
    EXPECT_EQ(dialog.row, form.row);
    EXPECT_EQ(dialog.col, form.col);
    EXPECT_EQ(dialog.cols, form.cols);
    EXPECT_EQ(MainFormLayout().continue_caption, " Continue ");
}

// The mask field's colours: white on blue while the cursor is in the list,
// yellow on blue once it stands in the mask, across all its columns.
TEST_F(FileSelectDialogTest, MaskShowsTheFocusColourOnlyWithTheCursorInIt) {
    ui::FileSelection dialog(window_stack_, "*.BIN", selected_);
    for (const platform::FieldId focus : {1, 2}) {
        SCOPED_TRACE(focus);
        dialog.window().moveTo(focus);
        const ScreenArea& mask = FileDialogLayout().mask;
        for (int col = mask.col; col <= mask.lastCol(); ++col) {
            EXPECT_EQ(window_stack_.screen().at(mask.row, col).attr, focus == 2 ? 0x1E : 0x1F)
                << col;
        }
    }
}

// Normal files that match the pattern (up to the mask's first blank), in the
// directory's order and without directories or hidden files; a pattern with
// a directory lists bare names; names over 64 characters are left out (63
// and 64 are listed).
TEST_F(FileSelectDialogTest, ListsTheMatchingNormalFiles) {
    const std::string shorter = std::string(59, 'K') + ".BIN";  // 63 characters
    const std::string longest = std::string(60, 'L') + ".BIN";  // 64 characters
    WriteFile(std::string(61, 'M') + ".BIN", "");               // 65 characters
    WriteFile(shorter, "");
    WriteFile(longest, "");
    // In sub, with "sub\\" in front: 64 and 65 characters.
    const std::string fits = std::string(56, 'S') + ".BIN";
    WriteFile("sub/" + fits, "");
    WriteFile("sub/" + std::string(57, 'T') + ".BIN", "");
    struct Case {
        std::string mask;
        std::set<std::string> names;
        std::string directory;  // what the result carries in front of a name
    };
    const std::vector<Case> cases = {
        {"*.BIN", {"A.BIN", "b.bin", shorter, longest}, ""},
        {"*.BIN X", {"A.BIN", "b.bin", shorter, longest}, ""},
        {"*.*", {"A.BIN", "b.bin", "NOTE.TXT", shorter, longest}, ""},
        {"SUB\\C.BIN", {"C.BIN"}, "SUB\\"},
        {"sub\\*.BIN", {"C.BIN", fits}, "sub\\"},
        {"C:sub/*.bin", {"C.BIN"}, "C:sub/"},  // fits would make 66
        {"C:*.BIN", {"A.BIN", "b.bin"}, "C:"},
        {"sub\\..\\*.bin", {"A.BIN", "b.bin"}, "sub\\..\\"},
        {"*.ZZZ", {}, ""},
        {"", {}, ""},
        {"NODIR\\*.BIN", {}, "NODIR\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mask '" + c.mask + "'");
        selected_ = "BEFORE";
        ui::FileSelection dialog(window_stack_, c.mask, selected_);
        const auto& list = dialog.fileNameList();
        EXPECT_EQ(std::set<std::string>(list.begin(), list.end()), c.names);
        EXPECT_EQ(dialog.maskText(), Padded(c.mask.substr(0, 13), 13));
        // The list shows the entries in list order, the first highlighted
        // under the cursor, and the last one listed is the result so far.
        std::vector<std::string> first_ten(
            list.begin(), list.begin() + std::min<std::ptrdiff_t>(10, list.size()));
        for (std::string& name : first_ten) {
            name.resize(std::min<std::size_t>(name.size(), 18));
        }
        EXPECT_EQ(shownEntries(window_stack_.screen()), first_ten);
        EXPECT_EQ(dialog.window().currentField(), 1);
        EXPECT_EQ(window_stack_.screen().cursor_row, List().row);
        EXPECT_EQ(window_stack_.screen().cursor_col, List().col);
        EXPECT_EQ(selected_, list.empty() ? "BEFORE" : c.directory + list.back());
        EXPECT_LE(selected_.size(), 64u);
    }
}

// The result in each way of leaving, driven by the dialog's completions.
TEST_F(FileSelectDialogTest, ContinueHandsBackTheLastAcceptedOrLastListedName) {
    {  // never accepted since the filling: the last name listed
        ui::FileSelection dialog(window_stack_, "*.BIN", selected_);
        const std::string last = dialog.fileNameList().back();
        EXPECT_FALSE(dialog.handleCompletion(Completion{4, 4}));
        EXPECT_EQ(selected_, last);
    }
    {  // accepted on an entry, then a Redisplay Mask that matches nothing
        ui::FileSelection dialog(window_stack_, "*.BIN", selected_);
        dialog.window().highlight(1, 1);
        const std::string second = dialog.fileNameList()[1];
        EXPECT_TRUE(dialog.handleCompletion(Completion{1, 1}));
        EXPECT_EQ(selected_, second);
        dialog.maskText() = Padded("*.ZZZ", 13);
        EXPECT_TRUE(dialog.handleCompletion(Completion{2, 3}));
        EXPECT_TRUE(dialog.handleCompletion(Completion{3, 3}));
        EXPECT_TRUE(dialog.fileNameList().empty());
        EXPECT_TRUE(dialog.handleCompletion(Completion{1, 2}));  // empty list: nothing
        EXPECT_FALSE(dialog.handleCompletion(Completion{4, 4}));
        EXPECT_EQ(selected_, second);
    }
    {  // accepted, then a Redisplay Mask that lists again: its last name
        ui::FileSelection dialog(window_stack_, "*.BIN", selected_);
        EXPECT_TRUE(dialog.handleCompletion(Completion{1, 1}));
        dialog.maskText() = Padded("*.TXT", 13);
        EXPECT_TRUE(dialog.handleCompletion(Completion{3, 3}));
        EXPECT_FALSE(dialog.handleCompletion(Completion{4, 4}));
        EXPECT_EQ(selected_, "NOTE.TXT");
    }
}

// Nothing listed and nothing accepted: the previous result stays, and the
// first time that is the empty name.
TEST_F(FileSelectDialogTest, NothingListedKeepsThePreviousResult) {
    for (const std::string before : {"", "PREV.BIN"}) {
        selected_ = before;
        pressKeys({Key::Tab, Key::Tab, Key::Tab, Key::Enter});  // through the empty list
        ui::FileSelectDialog(window_stack_, "*.QRN", selected_);
        EXPECT_EQ(selected_, before);
        EXPECT_TRUE(terminal_.input.empty());
    }
}

// Through the keys: an edited mask changes nothing until Redisplay Mask,
// which lists again and puts the input on the first entry; Enter on an entry
// accepts it, and the dialog hands it back with the mask's directory.
TEST_F(FileSelectDialogTest, RedisplayMaskListsAgainOnTheFirstEntry) {
    ui::FileSelection dialog(window_stack_, "*.BIN", selected_);
    const platform::Records before = dialog.fileNameList();
    pressKeys({Key::Tab});
    EXPECT_EQ(dialog.window().run().completed, 1);
    retypeMask("sub\\*.*");
    pressKeys({Key::Tab});
    const Completion mask_done = dialog.window().run();
    EXPECT_EQ(mask_done.completed, 2);
    EXPECT_TRUE(dialog.handleCompletion(mask_done));
    EXPECT_EQ(dialog.fileNameList(), before);
    EXPECT_EQ(dialog.window().currentField(), 3);

    pressKeys({Key::Enter});
    EXPECT_TRUE(dialog.handleCompletion(dialog.window().run()));
    EXPECT_EQ(dialog.fileNameList(), platform::Records{"C.BIN"});
    EXPECT_EQ(dialog.window().currentField(), 1);
    EXPECT_EQ(dialog.window().highlighted(1), 0u);
    EXPECT_EQ(selected_, "sub\\C.BIN");

    // The directory is that of the mask which filled the list: a mask edited
    // since does not change what an accepted entry hands back.
    dialog.maskText() = Padded("*.BIN", 13);
    EXPECT_TRUE(dialog.handleCompletion(Completion{2, 3}));
    EXPECT_TRUE(dialog.handleCompletion(Completion{1, 2}));
    EXPECT_EQ(selected_, "sub\\C.BIN");
    EXPECT_FALSE(dialog.handleCompletion(Completion{4, 4}));
    EXPECT_EQ(selected_, "sub\\C.BIN");
}

// The mask takes 12 characters, typed or written over; its 13th byte stays
// blank.
TEST_F(FileSelectDialogTest, MaskTakesTwelveCharactersAndNotOneMore) {
    struct LimitCase {
        std::string typed;
        bool overwrite_from_start;  // Home and Insert, then a Z
        std::string mask;
        int beeps;
    };
    const std::vector<LimitCase> cases = {
        {"ABCDEFGH.BI", false, "ABCDEFGH.BI", 0},
        {"ABCDEFGH.BIN", false, "ABCDEFGH.BIN", 0},
        {"ABCDEFGH.BINX", false, "ABCDEFGH.BIN", 1},
        {"ABCDEFGH.BIN", true, "ZBCDEFGH.BIN", 0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.typed);
        platform::HeadlessTerminal terminal;
        platform::WindowStack window_stack(terminal);
        ui::FileSelection dialog(window_stack, "", selected_);
        terminal.push(Key::Tab);
        ASSERT_EQ(dialog.window().run().completed, 1);
        terminal.type(c.typed);
        if (c.overwrite_from_start) {
            terminal.push(Key::Home);
            terminal.push(Key::Insert);
            terminal.type("Z");
        }
        // Then a Y written over the end: taken by a mask of 11, refused by
        // a full one.
        terminal.push(Key::End);
        if (!c.overwrite_from_start)
            terminal.push(Key::Insert);
        terminal.type("Y");
        terminal.push(Key::Tab);
        ASSERT_EQ(dialog.window().run().completed, 2);
        const int refused_y = c.mask.size() == 12 ? 1 : 0;
        EXPECT_EQ(dialog.maskText(),
                  Padded(refused_y ? c.mask : c.mask + "Y", ui::kMaskTextLength));
        EXPECT_EQ(terminal.beeps, c.beeps + refused_y);
    }
}

TEST_F(FileSelectDialogTest, EnterAcceptsTheHighlightedEntry) {
    platform::Records listed;
    {
        ui::FileSelection probe(window_stack_, "*.BIN", selected_);
        listed = probe.fileNameList();
    }
    ASSERT_EQ(listed.size(), 2u);
    // Down, Enter accepts the second; Tab leaves the list on it again; then
    // the mask field, Redisplay Mask, Continue.
    pressKeys({Key::Down, Key::Enter, Key::Tab, Key::Tab, Key::Tab, Key::Enter});
    selected_ = "";
    ui::FileSelectDialog(window_stack_, "*.BIN", selected_);
    EXPECT_EQ(selected_, listed[1]);
    // Leaving the list by a click on Continue accepts the highlighted entry.
    const ScreenArea& button = FileDialogLayout().continue_button;
    terminal_.push(
        platform::Event::ofMouse(platform::MouseAction::Click, button.row, button.midCol()));
    ui::FileSelectDialog(window_stack_, "*.BIN", selected_);
    EXPECT_EQ(selected_, listed[0]);
    EXPECT_TRUE(terminal_.input.empty());
}

// More than ten names: the first ten show, the list scrolls to the rest.
TEST_F(FileSelectDialogTest, ScrollsPastTenEntries) {
    for (int i = 0; i < 12; ++i) {
        WriteFile("F" + std::to_string(i) + ".DAT", "");
    }
    ui::FileSelection dialog(window_stack_, "*.DAT", selected_);
    const auto list = dialog.fileNameList();
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(shownEntries(window_stack_.screen()),
              std::vector<std::string>(list.begin(), list.begin() + 10));
    EXPECT_EQ(
        ui::Clip(ScreenText(window_stack_.screen(), List().lastRow() + 1, List().col, List().cols)),
        "");
    pressKeys({Key::End, Key::Enter});
    EXPECT_TRUE(dialog.handleCompletion(dialog.window().run()));
    EXPECT_EQ(shownEntries(window_stack_.screen()),
              std::vector<std::string>(list.begin() + 2, list.end()));
    EXPECT_EQ(selected_, list[11]);
}

}  // namespace
