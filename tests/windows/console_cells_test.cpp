// SPDX-License-Identifier: MIT
// What the console really holds while the form runs: after every screen
// that the form presents, the cells of the console's active screen buffer
// are read back with ReadConsoleOutputW and must hold each cell's code page
// 437 glyph and attribute as the screen has them. A terminal that shows
// other colours than these cells (wine's console in a terminal after a
// change of foreground, say) draws them wrongly itself.
// It needs a console: script(1) gives it one, 80 columns by 25 rows.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/cp437.hpp"
#include "platform/screen/terminal.hpp"
#include "platform/screen/window_stack.hpp"
#include "platform/terminal/open_terminal.hpp"
#include "ui/program.hpp"
#include "ui/tests/test_support.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Event;
using platform::Key;

// The console's cells where the terminal draws the screen.
struct ConsoleCells {
    std::vector<CHAR_INFO> cells;  // kScreenRows by kScreenCols

    const CHAR_INFO& at(int row, int col) const {
        return cells[static_cast<std::size_t>((row - 1) * platform::kScreenCols + (col - 1))];
    }
    // A row's text, as the code page 437 glyphs read back.
    std::wstring rowText(int row) const {
        std::wstring text;
        for (int col = 1; col <= platform::kScreenCols; ++col)
            text += at(row, col).Char.UnicodeChar;
        return text;
    }
};

// Reads the active screen buffer (the form's own) where the console terminal
// puts the screen: centred in the window, as large as it is.
ConsoleCells ReadActiveBuffer() {
    HANDLE buffer =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (buffer == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open CONOUT$");
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer, &info);
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    const int cols = info.srWindow.Right - info.srWindow.Left + 1;
    const int top = info.srWindow.Top + (rows - platform::kScreenRows) / 2;
    const int left = info.srWindow.Left + (cols - platform::kScreenCols) / 2;
    ConsoleCells read;
    read.cells.resize(platform::kScreenRows * platform::kScreenCols);
    SMALL_RECT region{static_cast<SHORT>(left), static_cast<SHORT>(top),
                      static_cast<SHORT>(left + platform::kScreenCols - 1),
                      static_cast<SHORT>(top + platform::kScreenRows - 1)};
    const BOOL ok = ReadConsoleOutputW(buffer, read.cells.data(),
                                       COORD{platform::kScreenCols, platform::kScreenRows},
                                       COORD{0, 0}, &region);
    CloseHandle(buffer);
    if (!ok)
        throw std::runtime_error("ReadConsoleOutputW failed");
    return read;
}

struct ScriptEnd : std::runtime_error {
    ScriptEnd() : std::runtime_error("the script of keys has ended") {}
};

// The console terminal, with the keys from a script instead of the user, and
// every screen that it presents compared with the console's cells.
class ReadBackTerminal final : public platform::Terminal {
  public:
    struct Step {
        Event event;
        std::string mark;  // not empty: keep the cells read back under this name
    };

    explicit ReadBackTerminal(std::deque<Step> script)
        : console_(platform::OpenTerminal()), script_(std::move(script)) {}

    void present(const platform::Screen& screen) override {
        console_->present(screen);
        last_ = ReadActiveBuffer();
        ++presents;
        for (int row = 1; row <= platform::kScreenRows; ++row) {
            for (int col = 1; col <= platform::kScreenCols; ++col) {
                const platform::Cell& wanted = screen.at(row, col);
                const CHAR_INFO& held = last_.at(row, col);
                const WORD attr = held.Attributes & 0xFF;
                const auto glyph = static_cast<WCHAR>(platform::Cp437ToUnicode(wanted.ch));
                if (attr == wanted.attr && held.Char.UnicodeChar == glyph)
                    continue;
                if (mismatches.size() < 10) {
                    char line[160];
                    std::snprintf(line, sizeof line,
                                  "screen %d, row %d, column %d: wanted U+%04X attribute %02X, "
                                  "the console holds U+%04X attribute %02X",
                                  presents, row, col, unsigned{glyph}, unsigned{wanted.attr},
                                  unsigned{held.Char.UnicodeChar}, unsigned{attr});
                    mismatches.emplace_back(line);
                }
                ++mismatched_cells;
            }
        }
    }

    Event waitEvent() override {
        while (!script_.empty()) {
            Step step = script_.front();
            script_.pop_front();
            if (step.mark.empty())
                return step.event;
            marked[step.mark] = last_;
        }
        throw ScriptEnd();
    }

    void beep() override {}

    int presents = 0;
    long mismatched_cells = 0;
    std::vector<std::string> mismatches;
    std::map<std::string, ConsoleCells> marked;

  private:
    std::unique_ptr<platform::Terminal> console_;
    std::deque<Step> script_;
    ConsoleCells last_;
};

using Step = ReadBackTerminal::Step;

Step Press(Key key) {
    return Step{Event::ofKey(key), ""};
}
Step Mark(const std::string& name) {
    return Step{Event::ofKey(Key::Other), name};
}
void Type(std::deque<Step>& script, const std::string& text) {
    for (const char c : text)
        script.push_back(Step{Event::ofChar(static_cast<std::uint8_t>(c)), ""});
}

// The row of the read-back cells that holds a text, or 0.
int RowHolding(const ConsoleCells& cells, const std::wstring& text) {
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        if (cells.rowText(row).find(text) != std::wstring::npos)
            return row;
    }
    return 0;
}

std::string Dump(const ConsoleCells& cells) {
    std::string dump;
    for (int row = 1; row <= platform::kScreenRows; ++row) {
        for (const wchar_t c : cells.rowText(row))
            dump += c < 0x80 ? static_cast<char>(c) : '#';
        dump += '\n';
    }
    return dump;
}

class ConsoleCellsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_support::WriteClockFiles(dir_.path());
        previous_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override {
        if (!previous_.empty())
            fs::current_path(previous_);
    }

    test_support::TempDir dir_;
    fs::path previous_;
};

// The title screen, the file selection dialog, the worked example's
// generation, the message that the module exists, and the halt window of a
// failed generation: every cell of every screen as
// the screen has it, and the progress list's lines on its blue background
// after the generation.
TEST_F(ConsoleCellsTest, EveryScreenOfTheFormIsInTheConsolesCells) {
    std::deque<Step> script;
    // Leaving the empty first field opens the file selection dialog: the
    // binary taken from its list, then Continue.
    script.push_back(Press(Key::Tab));
    script.push_back(Mark("dialog"));
    script.push_back(Press(Key::Enter));
    for (int i = 0; i < 3; ++i)
        script.push_back(Press(Key::Tab));
    script.push_back(Press(Key::Enter));
    Type(script, "clock.cpy");
    script.push_back(Press(Key::Tab));
    Type(script, "CLKLINK.QRN");
    // From the list, past the check box to the generate button.
    for (int i = 0; i < 3; ++i)
        script.push_back(Press(Key::Tab));
    script.push_back(Press(Key::Enter));
    script.push_back(Mark("generated"));

    // Back from the list: leaving the module's field tells that it exists.
    script.push_back(Press(Key::BackTab));
    script.push_back(Press(Key::BackTab));
    script.push_back(Mark("exists"));
    script.push_back(Press(Key::Enter));
    // The prototype file typed as the binary, the module's field left again,
    // and from the list to the generate button: the binary is none.
    script.push_back(Press(Key::BackTab));
    script.push_back(Press(Key::End));
    for (int i = 0; i < 9; ++i)
        script.push_back(Press(Key::Backspace));
    Type(script, "clock.cpy");
    for (int i = 0; i < 3; ++i)
        script.push_back(Press(Key::Tab));
    script.push_back(Press(Key::Enter));
    script.push_back(Press(Key::Tab));
    script.push_back(Press(Key::Tab));
    script.push_back(Press(Key::Enter));
    script.push_back(Mark("halted"));
    script.push_back(Press(Key::Enter));
    script.push_back(Mark("back"));

    ReadBackTerminal terminal(script);
    {
        platform::WindowStack window_stack(terminal);
        EXPECT_THROW(ui::RunProgram(window_stack), ScriptEnd);
    }

    EXPECT_GT(terminal.presents, 10);
    EXPECT_EQ(terminal.mismatched_cells, 0) << ::testing::PrintToString(terminal.mismatches);

    ASSERT_EQ(terminal.marked.size(), 5u);
    EXPECT_NE(RowHolding(terminal.marked["dialog"], L"Redisplay Mask"), 0)
        << Dump(terminal.marked["dialog"]);
    EXPECT_NE(RowHolding(terminal.marked["dialog"], L"clock.bin"), 0)
        << Dump(terminal.marked["dialog"]);
    const ConsoleCells& generated = terminal.marked["generated"];
    // A line above the last, highlighted one: light grey on blue, as the
    // screen has the list's lines.
    const std::wstring line = L"Parameter Type         : ";
    const int row = RowHolding(generated, line);
    ASSERT_NE(row, 0) << Dump(generated);
    ASSERT_NE(RowHolding(generated, L"Number Parameters      : 0"), row) << Dump(generated);
    const int col = 1 + static_cast<int>(generated.rowText(row).find(line));
    EXPECT_EQ(generated.at(row, col).Attributes & 0xFF, 0x17) << Dump(generated);
    EXPECT_NE(RowHolding(terminal.marked["exists"], L"Already Exists"), 0)
        << Dump(terminal.marked["exists"]);
    EXPECT_NE(RowHolding(terminal.marked["halted"], L"Invalid XPK Signature"), 0)
        << Dump(terminal.marked["halted"]);
    EXPECT_NE(RowHolding(terminal.marked["halted"], L" Halt "), 0)
        << Dump(terminal.marked["halted"]);
    EXPECT_EQ(RowHolding(terminal.marked["back"], L" Halt "), 0) << Dump(terminal.marked["back"]);
}

}  // namespace
