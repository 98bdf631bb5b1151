// SPDX-License-Identifier: MIT
#include "platform/screen/fields/entry_field.hpp"

#include <algorithm>

namespace platform {

// Where the field may be edited: the first `capacity` bytes of its variable,
// never more than the variable holds.
std::size_t EntryFieldControl::limit() const {
    // Without a variable the limit is 0, which also keeps textLength() from following the null
    // pointer.
    return def_.value ? std::min(def_.capacity, def_.value->size()) : 0;
}

// Length of the text within the limit, trailing blanks not counted.
std::size_t EntryFieldControl::textLength() const {
    std::size_t n = limit();
    while (n > 0 && (*def_.value)[n - 1] == ' ') {
        --n;
    }
    return n;
}

// The caret goes after the last nonblank character; the next draw() scrolls to it if the text is
// wider than the field.
void EntryFieldControl::entered() {
    caret_ = textLength();
    scroll_ = 0;
}

void EntryFieldControl::draw(FieldHost& host, bool focused) {
    const Attr attr = focused ? def_.focus_attr : def_.attr;
    const std::size_t width = static_cast<std::size_t>(std::max(def_.width, 0));
    const std::size_t max = limit();
    // The variable is held by pointer and can shrink between calls, so the caret is brought back
    // into range before the scroll is worked out from it.
    caret_ = std::min(caret_, max);
    if (!focused) {
        scroll_ = 0;
    } else if (width > 0) {
        if (caret_ < scroll_) {
            scroll_ = caret_;
        } else if (caret_ >= scroll_ + width) {
            // Puts the caret in the last column: with width 10 and caret 12 the scroll becomes 3.
            // If the limit is 12, the cap below lowers it to 2.
            scroll_ = caret_ - width + 1;
        }
        // Past the capacity nothing can be typed, so a full field keeps its
        // last characters in every column and the caret on the last one.
        scroll_ = std::min(scroll_, max > width ? max - width : 0);
    }
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t idx = scroll_ + i;
        const char ch = (def_.value && idx < def_.value->size()) ? (*def_.value)[idx] : ' ';
        host.set(def_.row, def_.col + static_cast<int>(i),
                 Cell{static_cast<std::uint8_t>(ch), attr});
    }
}

std::optional<Position> EntryFieldControl::cursor() const {
    // Relies on the scroll that draw() settled. A caret at the end of a full field lies one column
    // too far: caret 12 less scroll 2 gives 10, held to 9 in a field 10 wide.
    const std::size_t last_column = static_cast<std::size_t>(std::max(def_.width, 1) - 1);
    return Position{def_.row, def_.col + static_cast<int>(std::min(caret_ - scroll_, last_column))};
}

// Edits shift bytes within the limit and fill with blanks, so the variable's length never changes.
// No edit completes the field.
FieldOutcome EntryFieldControl::act(FieldHost& host, const Action& action) {
    if (!def_.value || action.kind != Action::Kind::Edit) {
        return FieldOutcome::None;
    }
    std::string& v = *def_.value;
    const std::size_t max = limit();
    switch (action.edit) {
        case Edit::Type: {
            if (caret_ >= max) {
                host.beep();
                break;
            }
            const char ch = static_cast<char>(action.ch);
            if (host.overwrite) {
                v[caret_] = ch;
            } else {
                // Inserting pushes the last byte out, so it must be blank. With limit 5, "AB C "
                // takes an X at caret 1 and becomes "AXB C"; the next insertion beeps.
                if (v[max - 1] != ' ') {
                    host.beep();  // the field is full
                    break;
                }
                // Copied from the end because the ranges overlap; a forward copy would overwrite
                // bytes before they were moved.
                std::copy_backward(v.begin() + static_cast<long>(caret_),
                                   v.begin() + static_cast<long>(max - 1),
                                   v.begin() + static_cast<long>(max));
                v[caret_] = ch;
            }
            ++caret_;
            break;
        }
        case Edit::CaretLeft:
            if (caret_ > 0) {
                --caret_;
            }
            break;
        case Edit::CaretRight:
            if (caret_ < textLength()) {
                ++caret_;
            }
            break;
        case Edit::CaretHome:
            caret_ = 0;
            break;
        case Edit::CaretEnd:
            caret_ = textLength();
            break;
        case Edit::DeleteBefore:
            // The upper bound matters when the variable has shrunk since the last draw().
            if (caret_ > 0 && caret_ <= max) {
                std::copy(v.begin() + static_cast<long>(caret_), v.begin() + static_cast<long>(max),
                          v.begin() + static_cast<long>(caret_ - 1));
                v[max - 1] = ' ';
                --caret_;
            }
            break;
        case Edit::DeleteAt:
            if (caret_ < max) {
                std::copy(v.begin() + static_cast<long>(caret_ + 1),
                          v.begin() + static_cast<long>(max),
                          v.begin() + static_cast<long>(caret_));
                v[max - 1] = ' ';
            }
            break;
        case Edit::ToggleOverwrite:
            // The mode lives in the host, so it outlasts this field's own state.
            host.overwrite = !host.overwrite;
            break;
    }
    return FieldOutcome::None;
}

FieldOutcome EntryFieldControl::click(FieldHost&, Position at, MouseAction) {
    // The click must not lie left of the field, or the unsigned offset would wrap. One beyond the
    // text puts the caret just after it.
    const std::size_t offset = static_cast<std::size_t>(at.col - def_.col);
    caret_ = std::min(scroll_ + offset, textLength());
    return FieldOutcome::None;
}

}  // namespace platform
