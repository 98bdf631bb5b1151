// SPDX-License-Identifier: MIT
#include "platform/screen/click_counter.hpp"

namespace platform {

MouseAction ClickCounter::press(int row, int col, Clock::time_point now, bool told_double) {
    // Exactly 400 ms apart still pairs; told_double wins whatever the cell or time.
    const bool second = told_double || (last_ && last_->row == row && last_->col == col &&
                                        now - last_->at <= kDoubleClickTime);
    if (second) {
        last_.reset();
        return MouseAction::DoubleClick;
    }
    // A late press, or one on another cell, becomes the new first press.
    last_ = Click{row, col, now};
    return MouseAction::Click;
}

}  // namespace platform
