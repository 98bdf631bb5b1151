// SPDX-License-Identifier: MIT
// The main form's algorithms on the headless terminal: the completion of
// each field, the file checks, the generation request and the progress list.

#include "ui/main_form.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "ui/tests/form_layout.hpp"
#include "ui/tests/form_test_support.hpp"
#include "ui/tests/test_support.hpp"
#include "ui/title_screen.hpp"

namespace {

using namespace ui_test;
using platform::Completion;
using platform::Key;

// Where the form's progress list and the dialog's mask stand on the screen.
const ScreenArea& List() {
    return MainFormLayout().list;
}
const ScreenArea& Mask() {
    return FileDialogLayout().mask;
}

class MainFormTest : public ::testing::Test {
  protected:
    TempDir dir_{TempDir::Enter};
    platform::HeadlessTerminal terminal_;
    // The window stack's clock: a frame passes at every reading unless a test
    // stops it and moves it on by hand.
    std::chrono::steady_clock::time_point now_{};
    bool ticking_ = true;
    platform::WindowStack window_stack_{terminal_, [this] {
                                            if (ticking_)
                                                now_ += platform::kFrameTime;
                                            return now_;
                                        }};
    RecordingForm form_{window_stack_};
    std::vector<engine::ConversionRequest> requests_;
    ui::Generator record_requests_ = [this](const engine::ConversionRequest& r) {
        requests_.push_back(r);
    };
    ui::Generator no_generation_ = [](const engine::ConversionRequest&) {
        ADD_FAILURE() << "no generation expected";
    };

    std::string& field(int n) {
        auto& v = form_.variables();
        return n == 1 ? v.binary_file_field : n == 2 ? v.prototype_file_field : v.source_file_field;
    }
    void set(int n, std::string_view text) { field(n) = Padded(text, ui::kFileFieldLength); }
};

TEST_F(MainFormTest, StartsBlankWithBoxTickedAndCursorInField1) {
    const auto& v = form_.variables();
    EXPECT_EQ(v.binary_file_field, std::string(65, ' '));
    EXPECT_EQ(v.prototype_file_field, std::string(65, ' '));
    EXPECT_EQ(v.source_file_field, std::string(65, ' '));
    EXPECT_EQ(v.swap_flag_field, 1);
    EXPECT_TRUE(v.progress_list.empty());
    EXPECT_EQ(form_.window().currentField(), ui::BinaryField);
    const platform::Screen& s = window_stack_.screen();
    const FormLayout& form = MainFormLayout();
    EXPECT_EQ(s.cursor_row, form.binary.row);
    EXPECT_EQ(s.cursor_col, form.binary.col);
    EXPECT_EQ(ScreenText(s, form.swap.row, form.swap.col, form.swap.cols),
              "[\xFB] Allow BIN Code To Swap");
}

// The name fields' colours: yellow on blue where the cursor stands, white
// on blue in the others, across all the columns each shows.
TEST_F(MainFormTest, EntryFieldsShowTheFocusColourOnlyWhereTheCursorStands) {
    for (const int focus : {1, 2, 3}) {
        SCOPED_TRACE("cursor in field " + std::to_string(focus));
        form_.window().moveTo(focus);
        const platform::Screen& s = window_stack_.screen();
        const FormLayout& form = MainFormLayout();
        const ScreenArea* fields[] = {&form.binary, &form.prototype, &form.source};
        for (const int n : {1, 2, 3}) {
            const ScreenArea& f = *fields[n - 1];
            for (int col = f.col; col <= f.lastCol(); ++col) {
                ASSERT_EQ(s.at(f.row, col).attr, n == focus ? 0x1E : 0x1F)
                    << "field " << n << ", column " << col;
            }
            // the field ends where it is drawn
            EXPECT_NE(s.at(f.row, f.col - 1).attr, 0x1E) << "field " << n;
            EXPECT_NE(s.at(f.row, f.lastCol() + 1).attr, 0x1E) << "field " << n;
        }
    }
}

// Each name field takes 64 characters typed, and no 65th.
TEST_F(MainFormTest, NameFieldsTakeSixtyFourCharacters) {
    for (const std::size_t typed : {63u, 64u, 65u}) {
        SCOPED_TRACE(typed);
        for (const int n : {1, 2, 3}) {
            set(n, "");
            form_.window().moveTo(n);
            terminal_.type(std::string(typed, static_cast<char>('A' + n)));
            EXPECT_THROW(form_.runEventLoop(no_generation_), platform::HeadlessInputExhausted);
            EXPECT_EQ(field(n), Padded(std::string(std::min<std::size_t>(typed, 64), 'A' + n), 65))
                << "field " << n;
        }
    }
}

// A completion that leaves the cursor in its own field does nothing, blank
// and malformed names included: no dialog (the terminal has no input for
// one), no message.
TEST_F(MainFormTest, CompletionThatKeepsTheCursorDoesNothing) {
    WriteFile("A.B.QRN", "");
    for (const std::string_view source : {"", "A.B.QRN"}) {
        set(3, source);
        for (int n : {1, 2, 3}) {
            SCOPED_TRACE(n);
            EXPECT_TRUE(form_.handleCompletion(Completion{n, n}, no_generation_));
        }
        EXPECT_TRUE(form_.messages.empty());
        EXPECT_EQ(field(1), std::string(65, ' '));
        EXPECT_EQ(field(3), Padded(source, 65));
    }
}

// The same through the keys: Up in the first field completes it in place.
// The loop then waits on the form again, not in a dialog.
TEST_F(MainFormTest, UpInField1KeepsTheCursorAndOpensNoDialog) {
    terminal_.push(Key::Up);
    EXPECT_THROW(form_.runEventLoop(no_generation_), platform::HeadlessInputExhausted);
    EXPECT_EQ(form_.window().currentField(), 1);
    EXPECT_GE(terminal_.presents, 2);
    EXPECT_NE(ScreenText(terminal_.shown, 4, 30, 21), "File Selection Dialog");
}

// Field 1 and 2 open the dialog with their mask exactly when the name names
// nothing that exists; only the text before the first blank is looked up.
TEST_F(MainFormTest, InputFieldsOpenTheDialogOnlyForMissingNames) {
    std::filesystem::create_directory("LIBDIR");
    std::filesystem::create_directory("MY");
    WriteFile("HAVE.DAT", "");
    WriteFile("PICK.BIN", "");
    WriteFile("PICK.CPY", "");
    WriteFile("MY MOD.PRO", "");
    struct Case {
        int field;
        std::string typed;
        std::string mask;  // empty: no dialog
    };
    const std::vector<Case> cases = {
        {1, "", "*.BIN"},
        {1, "NOPE.BIN", "*.BIN"},
        {1, "HAVE.DAT", ""},
        {1, "have.dat", ""},
        {1, "LIBDIR", "*.BIN"},  // a directory is no file
        {1, " HAVE.DAT", "*.BIN"},
        {2, "", "*.CPY"},
        {2, "NOPE.CPY", "*.CPY"},
        {2, "LIBDIR", "*.CPY"},
        // The whole name counts, blanks and all: the directory MY does not
        // make MY FILE.BIN exist, while the file MY MOD.PRO does exist.
        {1, "MY FILE.BIN", "*.BIN"},
        {2, "MY FILE.CPY", "*.CPY"},
        {2, "my mod.pro", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + " in field " + std::to_string(c.field));
        set(c.field, c.typed);
        std::string mask_shown;
        Script script(terminal_);
        script.then([&](platform::HeadlessTerminal& t) {
            mask_shown = ScreenText(t.shown, Mask().row, Mask().col, 12);
            t.push(Key::BackTab);  // from the list round to Continue
            t.push(Key::Enter);
        });
        form_.handleCompletion(Completion{c.field, c.field + 1}, no_generation_);
        if (c.mask.empty()) {
            EXPECT_TRUE(mask_shown.empty());
            EXPECT_EQ(field(c.field), Padded(c.typed, 65));
        } else {
            EXPECT_EQ(mask_shown, Padded(c.mask, 12));
            EXPECT_EQ(field(c.field), Padded("PICK" + c.mask.substr(1), 65));
        }
        terminal_.on_idle = nullptr;
    }
    EXPECT_TRUE(form_.messages.empty());
}

// The dialog's result is copied into the field in every case: an empty one
// blanks it, and a later dialog that lists nothing hands back the earlier
// result.
TEST_F(MainFormTest, DialogResultReplacesTheField) {
    set(1, "NOPE.BIN");
    terminal_.push(Key::BackTab);
    terminal_.push(Key::Enter);
    form_.handleCompletion(Completion{1, 2}, no_generation_);
    EXPECT_EQ(field(1), std::string(65, ' '));
    EXPECT_EQ(form_.variables().selected_file_name, "");

    WriteFile("ONLY.CPY", "");
    terminal_.push(Key::BackTab);
    terminal_.push(Key::Enter);
    form_.handleCompletion(Completion{2, 3}, no_generation_);
    EXPECT_EQ(field(2), Padded("ONLY.CPY", 65));

    set(1, "STILL-NOPE.BIN");
    terminal_.push(Key::BackTab);
    terminal_.push(Key::Enter);
    form_.handleCompletion(Completion{1, 2}, no_generation_);
    EXPECT_EQ(field(1), Padded("ONLY.CPY", 65));
}

// Field 3: the dialog for a blank name, then the overwrite warning for a
// name that exists and the invalid-name message for a malformed one, in that
// order; the field keeps the name.
TEST_F(MainFormTest, SourceFieldWarnsAboutExistingAndMalformedNames) {
    WriteFile("OLD.QRN", "old");
    WriteFile("A.B.QRN", "");
    WriteFile("MY MOD.QRN", "old");
    std::filesystem::create_directory("MY");
    struct Case {
        std::string typed;
        std::vector<std::string> messages;
    };
    const std::string exists = " Already Exists Select Continue To Rewrite It.";
    const std::vector<Case> cases = {
        {"NEW.QRN", {}},
        {"C:NEW.QRN", {}},
        {"ABCDEFGHI.QRN", {}},
        {"OLD.QRN", {"OLD.QRN" + exists}},
        {"old.qrn", {"old.qrn" + exists}},
        {"A.B.QRN", {"A.B.QRN" + exists, "Interface Source Module Name:(A.B.QRN) Is Not Valid"}},
        {"OUT.QRNX", {"Interface Source Module Name:(OUT.QRNX) Is Not Valid"}},
        {"AB:OUT.QRN", {"Interface Source Module Name:(AB:OUT.QRN) Is Not Valid"}},
        {" NEW.QRN", {"Interface Source Module Name:( NEW.QRN) Is Not Valid"}},
        // Blanks belong to the name the driver opens: an existing MY MOD.QRN
        // is warned about, a new MY NEW.QRN is not just because MY exists.
        {"my mod.qrn", {"my mod.qrn" + exists}},
        {"MY NEW.QRN", {}},
        {"SUB/OUT.QRN", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form_.messages.clear();
        set(3, c.typed);
        EXPECT_TRUE(form_.handleCompletion(Completion{3, 4}, no_generation_));
        EXPECT_EQ(form_.messages, c.messages);
        EXPECT_EQ(field(3), Padded(c.typed, 65));
    }
}

// A blank field 3 takes the dialog's result, which names an existing file,
// so the warning follows at once.
TEST_F(MainFormTest, BlankSourceFieldTakesTheDialogResultAndWarns) {
    WriteFile("OUT.QRN", "");
    std::string mask_shown;
    Script script(terminal_);
    script.then([&](platform::HeadlessTerminal& t) {
        mask_shown = ScreenText(t.shown, Mask().row, Mask().col, 12);
        t.push(Key::BackTab);
        t.push(Key::Enter);
    });
    form_.handleCompletion(Completion{3, 4}, no_generation_);
    EXPECT_EQ(mask_shown, Padded("*.QRN", 12));
    EXPECT_EQ(field(3), Padded("OUT.QRN", 65));
    EXPECT_EQ(form_.messages,
              std::vector<std::string>{"OUT.QRN Already Exists Select Continue To Rewrite It."});
}

TEST_F(MainFormTest, HaltInTheOverwriteWarningEndsAtOnce) {
    WriteFile("A.B.QRN", "kept");
    set(3, "A.B.QRN");
    form_.halt_at = 0;
    EXPECT_THROW(form_.handleCompletion(Completion{3, 4}, no_generation_), platform::ProgramExit);
    EXPECT_EQ(form_.messages.size(), 1u);  // the invalid-name message never came
    EXPECT_EQ(ReadFile("A.B.QRN"), "kept");
}

// The request carries the clipped fields as typed (leading blanks, case and
// all) and the check box as it stands when the button is pressed.
TEST_F(MainFormTest, GenerateHandsOverClippedNamesAndTheSwapFlagOfTheMoment) {
    set(1, "  lead.bin");
    set(2, "MY FILE.CPY");
    set(3, "");
    form_.window().moveTo(ui::SwapField);
    for (Key k : {Key::Char, Key::Tab, Key::Enter,           // untick, generate
                  Key::Up, Key::Char, Key::Tab, Key::Enter,  // tick, generate
                  Key::Tab, Key::Enter}) {                   // Continue
        terminal_.push(k == Key::Char ? platform::Event::ofChar(' ') : platform::Event::ofKey(k));
    }
    form_.runEventLoop(record_requests_);
    ASSERT_EQ(requests_.size(), 2u);
    EXPECT_EQ(requests_[0].binary_file_name, "  lead.bin");
    EXPECT_EQ(requests_[0].prototype_file_name, "MY FILE.CPY");
    EXPECT_EQ(requests_[0].source_file_name, "");
    EXPECT_EQ(requests_[0].allow_swap, 0);
    EXPECT_EQ(requests_[1].allow_swap, 1);
    EXPECT_TRUE(terminal_.input.empty());
}

// Every line is cut to 255 characters and appended. Once a frame is due it
// is made current and drawn, blank-padded, into the screen's cells and shown
// before addProgressLine returns: from the list's top while it holds no more
// lines than the list has rows, then its last ones with the new one at the
// bottom. The lines of a
// frame that is not yet due wait for the next one, or for the generation's
// end.
TEST_F(MainFormTest, ProgressLinesAreShownAsTheyArrive) {
    const std::string long_text = std::string(254, 'x') + "YZ";  // 256 characters
    ticking_ = false;
    form_.handleCompletion(Completion{6, 6}, [&](const engine::ConversionRequest&) {
        for (int k = 1; k <= 9; ++k) {
            now_ += platform::kFrameTime;
            const int presents = terminal_.presents;
            const std::string text = "LINE " + std::to_string(k);
            form_.addProgressLine(text.data(), text.size());
            const platform::Screen& s = terminal_.shown;
            const int row = LastLineRow(List(), static_cast<std::size_t>(k));
            const std::size_t width = static_cast<std::size_t>(List().cols);
            EXPECT_EQ(terminal_.presents, presents + 1) << k;
            EXPECT_EQ(ScreenText(s, row, List().col, List().cols), Padded(text, width)) << k;
            EXPECT_EQ(s.at(row, List().col).attr, 0x3F) << k;
            EXPECT_EQ(ScreenText(s, List().row, List().col, 7),
                      Padded("LINE " + std::to_string(std::max(1, k - List().rows + 1)), 7))
                << k;
        }
        // Within the same frame: kept, but neither drawn nor shown, and the
        // input is not read.
        const int presents = terminal_.presents;
        const int checks = terminal_.interrupt_checks;
        form_.addProgressLine(long_text.data(), long_text.size());
        form_.addProgressLine(nullptr, 0);
        EXPECT_EQ(terminal_.presents, presents);
        EXPECT_EQ(terminal_.interrupt_checks, checks);
        EXPECT_EQ(ScreenText(window_stack_.screen(), LastLineRow(List(), 9), List().col, 6),
                  "LINE 9");
    });
    const auto& list = form_.variables().progress_list;
    ASSERT_EQ(list.size(), 11u);
    // Kept as they came, cut to 255 characters; the cells show them padded.
    EXPECT_EQ(list[0], "LINE 1");
    EXPECT_EQ(list[9], long_text.substr(0, 255));
    EXPECT_EQ(list[10], "");
    // After a generation that added lines the cursor is on the last one,
    // drawn.
    EXPECT_EQ(form_.window().currentField(), ui::ProgressField);
    EXPECT_EQ(form_.window().highlighted(ui::ProgressField), 10u);
    const int last_row = LastLineRow(List(), list.size());
    const std::size_t width = static_cast<std::size_t>(List().cols);
    EXPECT_EQ(window_stack_.screen().cursor_row, last_row);
    EXPECT_EQ(ScreenText(window_stack_.screen(), last_row - 1, List().col, List().cols),
              long_text.substr(0, width));
    EXPECT_EQ(ScreenText(window_stack_.screen(), last_row, List().col, List().cols),
              std::string(width, ' '));
}

// A failure comes while lines wait for their frame: they are drawn before
// the halt window opens over them, so that they stand beside the message.
TEST_F(MainFormTest, LinesWaitingForAFrameStandBesideTheMessage) {
    ticking_ = false;
    std::string beside;
    ui::MainForm plain(window_stack_);  // its halt window is the real one
    terminal_.on_idle = [&](platform::HeadlessTerminal& t) {
        beside = ScreenText(t.shown, List().row + 1, List().col, 2);
        t.push(Key::Enter);  // Continue
    };
    plain.handleCompletion(Completion{6, 6}, [&](const engine::ConversionRequest&) {
        for (const std::string_view text : {"first", "second"})
            plain.addProgressLine(text.data(), text.size());
        plain.showHaltWindow("failed", 6);
    });
    EXPECT_EQ(beside, "se");  // left of the halt window, on the list's second row
}

// Real generations through the engine: a failure to open shows the engine's
// message with nothing in place of the blank name, adds no line and leaves
// the cursor where it was; two successful runs keep the first run's lines
// ahead of the second's, and the module is written.
TEST_F(MainFormTest, RealGenerationsAppendToTheProgressList) {
    engine::ConversionEngine conversion(form_);
    const ui::Generator generate = [&](const engine::ConversionRequest& r) {
        conversion.generateInterfaceSource(r);
    };
    form_.window().moveTo(ui::GenerateField);
    form_.handleCompletion(Completion{6, 6}, generate);
    EXPECT_EQ(form_.messages, std::vector<std::string>{"Could Not Open  For Reading"});
    EXPECT_TRUE(form_.variables().progress_list.empty());
    EXPECT_EQ(form_.window().currentField(), ui::GenerateField);

    WriteClockFiles(dir_.path());
    WriteFile("one.bin", BuildXpk({{"PING", false, {Long}}}));
    set(1, "clock.bin");
    set(2, "clock.cpy");
    set(3, "CLKLINK.QRN");
    form_.handleCompletion(Completion{6, 6}, generate);
    set(1, "one.bin");
    set(3, "ONE.QRN");
    form_.handleCompletion(Completion{6, 6}, generate);

    EXPECT_EQ(form_.messages.size(), 1u);
    std::vector<std::string> expected = ClockProgressLines();
    for (const char* line : {"Number Of Routines     : 1", "Procedure Name         : PING",
                             "Number Parameters      : 1", "Parameter Type         : LONG"}) {
        expected.emplace_back(line);
    }
    std::vector<std::string> shown;
    for (const std::string& line : form_.variables().progress_list) {
        shown.emplace_back(ui::Clip(line));
    }
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(form_.window().highlighted(ui::ProgressField), expected.size() - 1);
    EXPECT_EQ(ReadFile("CLKLINK.QRN"), ExpectedClockModule());
    EXPECT_NE(ReadFile("ONE.QRN").find("PING\t\tPROCEDURE(A)"), std::string::npos);
}

// A Ctrl-C typed during a generation is looked for after every progress
// line, between the phases and before the module is put in place: ending the
// program at any of those points (the headless terminal throws for it)
// leaves the old module as it was, with nothing beside it.
TEST_F(MainFormTest, InterruptDuringAGenerationKeepsTheOldModule) {
    engine::ConversionEngine conversion(form_);
    const ui::Generator generate = [&](const engine::ConversionRequest& r) {
        conversion.generateInterfaceSource(r);
    };
    WriteClockFiles(dir_.path());
    WriteFile("CLKLINK.QRN", "old module");
    set(1, "clock.bin");
    set(2, "clock.cpy");
    set(3, "CLKLINK.QRN");

    // A generation that runs to its end counts the checks: one per line,
    // one after each piece of an input (one each here), one after each
    // phase, and the last once the module is complete on disk, right before
    // it replaces the old one.
    form_.handleCompletion(Completion{6, 6}, generate);
    ASSERT_EQ(ReadFile("CLKLINK.QRN"), ExpectedClockModule());
    const int checks = terminal_.interrupt_checks;
    const int lines = static_cast<int>(form_.variables().progress_list.size());
    EXPECT_EQ(checks, lines + 6);

    for (int at = 1; at <= checks; ++at) {
        SCOPED_TRACE("interrupted at check " + std::to_string(at));
        WriteFile("CLKLINK.QRN", "old module");
        terminal_.interrupt_checks = 0;
        terminal_.on_interrupt_check = [at](platform::HeadlessTerminal& t) {
            if (t.interrupt_checks == at)
                throw platform::ProgramExit{130};
        };
        EXPECT_THROW(form_.handleCompletion(Completion{6, 6}, generate), platform::ProgramExit);
        EXPECT_EQ(ReadFile("CLKLINK.QRN"), "old module");
        std::vector<std::string> entries;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
            entries.push_back(e.path().filename().string());
        }
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"CLKLINK.QRN", "clock.bin", "clock.cpy"}));
    }
    EXPECT_TRUE(form_.messages.empty());
}

// The generation's failure is shown in the halt window, and the lines read
// before it stay in the list.
TEST_F(MainFormTest, FailedGenerationKeepsItsLines) {
    engine::ConversionEngine conversion(form_);
    WriteFile("bad.bin", BuildXpk({{"FIRST", false, {}}}, 2));
    WriteFile("any.cpy", "x");
    set(1, "bad.bin");
    set(2, "any.cpy");
    set(3, "BAD.QRN");
    form_.handleCompletion(Completion{6, 6}, [&](const engine::ConversionRequest& r) {
        conversion.generateInterfaceSource(r);
    });
    EXPECT_EQ(form_.messages,
              std::vector<std::string>{"Could Not Read Routine Descriptor in bad.bin"});
    ASSERT_EQ(form_.variables().progress_list.size(), 3u);
    EXPECT_EQ(ui::Clip(form_.variables().progress_list[2]), "Number Parameters      : 0");
}

TEST_F(MainFormTest, ContinueEndsTheLoop) {
    EXPECT_FALSE(
        form_.handleCompletion(Completion{ui::ContinueField, ui::ContinueField}, no_generation_));
    for (const ui::MainFormField field : {ui::ProgressField, ui::SwapField}) {
        EXPECT_TRUE(form_.handleCompletion(Completion{field, field}, no_generation_));
    }
}

}  // namespace
