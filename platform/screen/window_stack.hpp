// SPDX-License-Identifier: MIT
#pragma once
// The program's one screen: the virtual cells, the terminal that shows them
// and the stack of open windows with the cells each one covers.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/screen.hpp"
#include "platform/screen/terminal.hpp"

namespace platform {

class Window;

// Where the window stack reads the time of its frames: the steady clock in the
// program, a clock that the test sets in a test.
using FrameClock = std::function<std::chrono::steady_clock::time_point()>;
inline constexpr auto kFrameTime = std::chrono::nanoseconds(1'000'000'000 / 60);

class WindowStack {
  public:
    explicit WindowStack(Terminal& terminal, FrameClock clock = std::chrono::steady_clock::now);

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Terminal& terminal() { return terminal_; }

    // Shows the screen now.
    void present();
    // Whether a frame (1/60 s) has passed since the screen was last shown.
    // Output that comes in bursts (progress lines while a generation runs)
    // is drawn and shown only then.
    bool frameDue() const;
    // Shows the screen if a frame is due; else the showing is left pending
    // and done by the next present(), presentPaced() after the frame, or
    // wait for input.
    void presentPaced();
    // Shows a pending screen, if any.
    void flush();

    // Waits for the next input event, showing any pending screen first. The
    // second press of a double click is passed on only while the windows are
    // those that took its first press; once that press opened or closed a
    // window, the second is dropped rather than acting in the new one.
    Event waitEvent();
    void beep() { terminal_.beep(); }

    // Puts a window on top of the stack: the cells of rows row1..row2 and
    // columns col1..col2 (clipped to the screen) and the cursor are saved, to
    // be given back when it is popped.
    void push(const Window* window, int row1, int col1, int row2, int col2);
    // Takes a window off the stack, wherever it stands, and gives back the
    // cells it saved. Where a window still open above it covers a cell, that
    // window's saved copy takes the cell instead, so that it gives it back in
    // turn; so does the cursor.
    void pop(const Window* window);

    // Open windows, outermost first.
    std::vector<const Window*> windows() const;

  private:
    struct Layer {
        const Window* window;
        int row1, col1, row2, col2;
        std::vector<Cell> cells;  // row by row
        int cursor_row, cursor_col;
        bool cursor_shown;
        bool covers(int row, int col) const {
            return row >= row1 && row <= row2 && col >= col1 && col <= col2;
        }
        Cell& at(int row, int col) {
            return cells[static_cast<std::size_t>((row - row1) * (col2 - col1 + 1) + (col - col1))];
        }
    };

    Terminal& terminal_;
    FrameClock clock_;
    Screen screen_;
    std::vector<Layer> layers_;
    unsigned window_changes_ = 0;            // counts windows opened and closed
    std::optional<unsigned> click_windows_;  // window_changes_ at the last click
    bool pending_ = false;
    std::chrono::steady_clock::time_point last_present_{};
};

}  // namespace platform
