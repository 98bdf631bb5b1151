// SPDX-License-Identifier: MIT
#include "platform/screen/window_stack.hpp"

#include <algorithm>
#include <utility>

namespace platform {

// Keeps one virtual screen, shows it at a limited rate, and saves and restores the cells under
// nested windows. presentPaced() only marks the screen pending when it comes too early; present()
// clears that mark and restarts the frame time. push() and pop() advance a change counter that
// waitEvent() compares between the two presses of a double click.
WindowStack::WindowStack(Terminal& terminal, FrameClock clock)
    : terminal_(terminal), clock_(std::move(clock)) {}

void WindowStack::present() {
    terminal_.present(screen_);
    pending_ = false;
    // Read after the terminal call returns, so the next frame is timed from the end of this one.
    last_present_ = clock_();
}

bool WindowStack::frameDue() const {
    return clock_() - last_present_ >= kFrameTime;
}

void WindowStack::presentPaced() {
    if (!frameDue()) {
        pending_ = true;
        return;
    }
    present();
}

void WindowStack::flush() {
    if (pending_) {
        present();
    }
}

Event WindowStack::waitEvent() {
    // The cursor or a field may have changed without a pending mark; the
    // terminal sends only what differs, so showing here is cheap.
    for (;;) {
        present();
        const Event e = terminal_.waitEvent();
        if (e.type == Event::Type::Mouse && e.mouse == MouseAction::Click) {
            click_windows_ = window_changes_;
        } else if (e.type == Event::Type::Mouse && e.mouse == MouseAction::DoubleClick &&
                   click_windows_ && *click_windows_ != window_changes_) {
            // A counter of 3 at the click and 4 now means a window opened or closed in between:
            // this press is dropped and the wait starts again.
            continue;
        }
        return e;
    }
}

void WindowStack::push(const Window* window, int row1, int col1, int row2, int col2) {
    Layer layer{window,
                std::max(row1, 1),
                std::max(col1, 1),
                std::min(row2, kScreenRows),
                std::min(col2, kScreenCols),
                {},
                screen_.cursor_row,
                screen_.cursor_col,
                screen_.cursor_shown};
    // A window wholly off the screen clips to an empty range: it saves no cells but still takes
    // its place in the stack.
    for (int r = layer.row1; r <= layer.row2; ++r) {
        for (int c = layer.col1; c <= layer.col2; ++c) {
            layer.cells.push_back(screen_.at(r, c));
        }
    }
    layers_.push_back(std::move(layer));
    ++window_changes_;
}

void WindowStack::pop(const Window* window) {
    const auto self = std::find_if(layers_.begin(), layers_.end(),
                                   [window](const Layer& l) { return l.window == window; });
    if (self == layers_.end()) {
        return;
    }
    for (int r = self->row1; r <= self->row2; ++r) {
        for (int c = self->col1; c <= self->col2; ++c) {
            // With A below B and both covering a cell, popping A writes A's saved cell into B's
            // copy and leaves the screen as it is.
            const auto lowest = std::find_if(self + 1, layers_.end(),
                                             [r, c](const Layer& l) { return l.covers(r, c); });
            (lowest != layers_.end() ? lowest->at(r, c) : screen_.at(r, c)) = self->at(r, c);
        }
    }
    if (self + 1 == layers_.end()) {
        screen_.cursor_row = self->cursor_row;
        screen_.cursor_col = self->cursor_col;
        screen_.cursor_shown = self->cursor_shown;
    } else {
        (self + 1)->cursor_row = self->cursor_row;
        (self + 1)->cursor_col = self->cursor_col;
        (self + 1)->cursor_shown = self->cursor_shown;
    }
    // Erased last, because the steps above still read self and the layer after it.
    layers_.erase(self);
    ++window_changes_;
}

std::vector<const Window*> WindowStack::windows() const {
    std::vector<const Window*> out;
    out.reserve(layers_.size());
    for (const Layer& l : layers_) {
        out.push_back(l.window);
    }
    return out;
}

}  // namespace platform
