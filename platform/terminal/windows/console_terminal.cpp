// SPDX-License-Identifier: MIT
#include "platform/terminal/open_terminal.hpp"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/cp437.hpp"
#include "platform/core/exit_cleanup.hpp"
#include "platform/core/signal_cleanup.hpp"
#include "platform/core/windows/system_error.hpp"
#include "platform/screen/placement.hpp"
#include "platform/terminal/windows/console_input.hpp"

namespace platform {
namespace {

// What giving the console back needs, for the console control handler (a
// thread of its own) and std::terminate as well as the destructor.
struct GiveBackState {
    HANDLE input = nullptr;
    DWORD input_mode = 0;
    HANDLE user_buffer = nullptr;
    std::terminate_handler previous_terminate = nullptr;
};
GiveBackState g_console;
std::atomic<bool> g_armed{false};

// Puts the user's screen buffer back in front and the input mode as it was,
// once.
void GiveBack() noexcept {
    if (!g_armed.exchange(false))
        return;
    SetConsoleMode(g_console.input, g_console.input_mode);
    SetConsoleActiveScreenBuffer(g_console.user_buffer);
}

void OnTerminate() {
    GiveBack();
    RemoveRegisteredFiles();
    if (const std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            std::fprintf(stderr, "fatal error: %s\n", ex.what());
        } catch (...) {
        }
    }
    std::abort();
}

void (*Arm(HANDLE input, DWORD mode, HANDLE user_buffer))() noexcept {
    g_console.input = input;
    g_console.input_mode = mode;
    g_console.user_buffer = user_buffer;
    g_armed.store(true);
    return GiveBack;
}

WCHAR Glyph(std::uint8_t byte) {
    // Every glyph of code page 437 lies in the Basic Multilingual Plane.
    return static_cast<WCHAR>(Cp437ToUnicode(byte));
}

// DOS attribute bytes are the console's own: blue 1, green 2, red 4, bright
// 8, the background in the high four bits.
WORD ConsoleAttr(Attr attr) {
    return static_cast<WORD>(attr);
}

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using ScreenBuffer = std::unique_ptr<void, HandleCloser>;

[[noreturn]] void Unavailable(const std::string& what) {
    throw TerminalUnavailable(what + ": " + WindowsErrorText(GetLastError()));
}

class ConsoleTerminal final : public Terminal {
  public:
    ConsoleTerminal();
    ~ConsoleTerminal() override;
    ConsoleTerminal(const ConsoleTerminal&) = delete;
    ConsoleTerminal& operator=(const ConsoleTerminal&) = delete;

    void present(const Screen& screen) override;
    Event waitEvent() override;
    void beep() override;
    void checkInterrupt() override;

  private:
    void layout();  // after a resize: centre, or ask for a larger console
    void draw(int row1, int row2, int col1, int col2);  // a rectangle of wanted_
    void drawChanged();
    void placeCursor();
    void read(bool wait);  // input records into queued_

    HANDLE input_ = nullptr;
    HANDLE user_buffer_ = nullptr;
    ScreenBuffer own_buffer_;  // the form's own screen buffer
    HANDLE buffer_ = nullptr;  // and its handle
    std::optional<SignalCleanup> signals_;
    Placement place_;  // where the screen stands in the window
    int top_ = 0;      // buffer row and column of the window's top-left cell
    int left_ = 0;
    int cursor_shown_ = -1;  // -1 unknown, 0 hidden, 1 shown
    Screen wanted_;
    Screen drawn_;
    bool drawn_valid_ = false;
    int errors_ = 0;  // reads that failed in a row
    ConsoleMouse mouse_;
    std::deque<Event> queued_;
};

ConsoleTerminal::ConsoleTerminal() {
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    user_buffer_ = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    if (input_ == INVALID_HANDLE_VALUE || user_buffer_ == INVALID_HANDLE_VALUE ||
        !GetConsoleMode(input_, &input_mode) || !GetConsoleMode(user_buffer_, &output_mode)) {
        throw TerminalUnavailable("standard input and output must be a console");
    }
    CONSOLE_SCREEN_BUFFER_INFO user{};
    if (!GetConsoleScreenBufferInfo(user_buffer_, &user))
        Unavailable("cannot read the console's size");

    buffer_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE)
        Unavailable("cannot make a console screen buffer");
    own_buffer_.reset(buffer_);
    // As large as the window, so that it has nothing to scroll.
    const COORD window{static_cast<SHORT>(user.srWindow.Right - user.srWindow.Left + 1),
                       static_cast<SHORT>(user.srWindow.Bottom - user.srWindow.Top + 1)};
    SetConsoleScreenBufferSize(buffer_, window);

    // From here on every way out gives the console back.
    signals_.emplace(Arm(input_, input_mode, user_buffer_));
    g_console.previous_terminate = std::set_terminate(OnTerminate);
    if (!SetConsoleActiveScreenBuffer(buffer_)) {
        const DWORD error = GetLastError();
        GiveBack();
        std::set_terminate(g_console.previous_terminate);
        SetLastError(error);
        Unavailable("cannot show a console screen buffer");
    }
    // Keys as records, Ctrl-C among them (processed input off), the mouse
    // and size changes; quick edit off, so that the mouse reaches the form.
    SetConsoleMode(input_, ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
    layout();
}

ConsoleTerminal::~ConsoleTerminal() {
    GiveBack();
    std::set_terminate(g_console.previous_terminate);
    signals_.reset();
}

void ConsoleTerminal::layout() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(buffer_, &info);
    SHORT rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
    SHORT cols = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
    // A window that grew leaves the buffer as it was: it grows with it, so
    // that the screen can stand in the middle of the window.
    if (info.dwSize.X != cols || info.dwSize.Y != rows) {
        if (SetConsoleScreenBufferSize(buffer_, COORD{cols, rows})) {
            GetConsoleScreenBufferInfo(buffer_, &info);
            rows = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
            cols = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
        }
    }
    place_ = Placement::of(rows, cols);
    top_ = info.srWindow.Top;
    left_ = info.srWindow.Left;

    // Blank first: what stood outside the screen's cells before goes.
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD written = 0;
    FillConsoleOutputCharacterW(buffer_, L' ', cells, COORD{0, 0}, &written);
    FillConsoleOutputAttribute(buffer_, 0x07, cells, COORD{0, 0}, &written);
    drawn_valid_ = false;
    if (place_.fits) {
        drawChanged();
        placeCursor();
        return;
    }
    const std::string request = "Please enlarge the console to " +
                                std::to_string(Placement::kMinCols) + "x" +
                                std::to_string(Placement::kMinRows) + " (now " +
                                std::to_string(cols) + "x" + std::to_string(rows) + ")";
    const std::wstring wide(request.begin(), request.end());
    const int width = static_cast<int>(wide.size());
    const COORD at{static_cast<SHORT>(info.srWindow.Left + (width < cols ? (cols - width) / 2 : 0)),
                   static_cast<SHORT>(info.srWindow.Top + rows / 2)};
    WriteConsoleOutputCharacterW(buffer_, wide.c_str(),
                                 static_cast<DWORD>(std::min(width, static_cast<int>(cols))), at,
                                 &written);
    const CONSOLE_CURSOR_INFO hidden{25, FALSE};
    SetConsoleCursorInfo(buffer_, &hidden);
    cursor_shown_ = 0;
}

void ConsoleTerminal::draw(int row1, int row2, int col1, int col2) {
    // The row that the window leaves out parts the rectangle in two.
    if (place_.omits_row && row1 <= kOmittedRow && kOmittedRow <= row2) {
        if (row1 < kOmittedRow)
            draw(row1, kOmittedRow - 1, col1, col2);
        if (kOmittedRow < row2)
            draw(kOmittedRow + 1, row2, col1, col2);
        return;
    }
    const int width = col2 - col1 + 1;
    const int height = row2 - row1 + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width * height));
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            const Cell& cell = wanted_.at(r, c);
            CHAR_INFO& out = cells[static_cast<std::size_t>((r - row1) * width + (c - col1))];
            out.Char.UnicodeChar = Glyph(cell.ch);
            out.Attributes = ConsoleAttr(cell.attr);
            drawn_.at(r, c) = cell;
        }
    }
    SMALL_RECT region{static_cast<SHORT>(left_ + place_.terminalCol(col1)),
                      static_cast<SHORT>(top_ + place_.terminalRow(row1)),
                      static_cast<SHORT>(left_ + place_.terminalCol(col2)),
                      static_cast<SHORT>(top_ + place_.terminalRow(row2))};
    WriteConsoleOutputW(buffer_, cells.data(),
                        COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}, COORD{0, 0},
                        &region);
}

// The rectangle around every cell that changed, in one call.
void ConsoleTerminal::drawChanged() {
    if (!drawn_valid_) {
        draw(1, kScreenRows, 1, kScreenCols);
        drawn_valid_ = true;
        return;
    }
    int row1 = kScreenRows + 1, row2 = 0, col1 = kScreenCols + 1, col2 = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            if (wanted_.at(r, c) == drawn_.at(r, c))
                continue;
            row1 = std::min(row1, r);
            row2 = std::max(row2, r);
            col1 = std::min(col1, c);
            col2 = std::max(col2, c);
        }
    }
    if (row2 > 0)
        draw(row1, row2, col1, col2);
}

void ConsoleTerminal::placeCursor() {
    const bool show = wanted_.cursor_shown &&
                      wanted_.contains(wanted_.cursor_row, wanted_.cursor_col) &&
                      place_.shows(wanted_.cursor_row);
    if (show) {
        SetConsoleCursorPosition(
            buffer_, COORD{static_cast<SHORT>(left_ + place_.terminalCol(wanted_.cursor_col)),
                           static_cast<SHORT>(top_ + place_.terminalRow(wanted_.cursor_row))});
    }
    if (cursor_shown_ != static_cast<int>(show)) {
        const CONSOLE_CURSOR_INFO info{25, show ? TRUE : FALSE};
        SetConsoleCursorInfo(buffer_, &info);
        cursor_shown_ = show ? 1 : 0;
    }
}

void ConsoleTerminal::present(const Screen& screen) {
    wanted_ = screen;
    if (!place_.fits)
        return;  // drawn when the console is large enough again
    drawChanged();
    placeCursor();
}

// Reads the records there are (waiting for one first when asked) and keeps
// their events. A Ctrl-C ends the program; while only the request to enlarge
// the console shows, keys and clicks are dropped, since they would act on a
// form the user cannot see. A console that no longer gives input fails every
// read: after 100 failures in a row the program ends as when the window is
// closed.
void ConsoleTerminal::read(bool wait) {
    DWORD available = 0;
    if (!wait && (!GetNumberOfConsoleInputEvents(input_, &available) || available == 0))
        return;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, 64, &count)) {
        if (++errors_ >= 100)
            SignalCleanup::endBySignal(SIGTERM);
        return;
    }
    errors_ = 0;
    for (DWORD i = 0; i < count; ++i) {
        const INPUT_RECORD& record = records[i];
        ConsoleInput in;
        switch (record.EventType) {
            case KEY_EVENT:
                in = DecodeConsoleKey(record.Event.KeyEvent);
                break;
            case MOUSE_EVENT: {
                const COORD at = record.Event.MouseEvent.dwMousePosition;
                // The cell's screen row and column, less one (0 outside).
                in = mouse_.decode(record.Event.MouseEvent, place_.screenRow(at.Y - top_) - 1,
                                   place_.screenCol(at.X - left_) - 1);
                break;
            }
            case WINDOW_BUFFER_SIZE_EVENT:
                in.kind = ConsoleInput::Kind::Resize;
                break;
            default:
                break;
        }
        switch (in.kind) {
            case ConsoleInput::Kind::Interrupt:
                SignalCleanup::endBySignal(SIGINT);
            case ConsoleInput::Kind::Resize:
                layout();
                break;
            case ConsoleInput::Kind::Event:
                if (place_.fits)
                    queued_.push_back(in.event);
                break;
            case ConsoleInput::Kind::Nothing:
                break;
        }
    }
}

Event ConsoleTerminal::waitEvent() {
    while (queued_.empty())
        read(true);
    const Event e = queued_.front();
    queued_.pop_front();
    return e;
}

void ConsoleTerminal::checkInterrupt() {
    DWORD available = 0;
    while (GetNumberOfConsoleInputEvents(input_, &available) && available > 0)
        read(false);
}

void ConsoleTerminal::beep() {
    // The bell character, which the console sounds rather than shows.
    DWORD written = 0;
    WriteConsoleW(buffer_, L"\a", 1, &written, nullptr);
}

}  // namespace

std::unique_ptr<Terminal> OpenTerminal() {
    return std::make_unique<ConsoleTerminal>();
}

}  // namespace platform
