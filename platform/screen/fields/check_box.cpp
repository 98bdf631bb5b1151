// SPDX-License-Identifier: MIT
#include "platform/screen/fields/check_box.hpp"

#include "platform/screen/glyphs.hpp"

namespace platform {

void CheckBoxControl::draw(FieldHost& host, bool focused) {
    const Attr attr = focused ? def_.focus_attr : def_.attr;
    std::string mark = "[ ] ";
    // A box with no variable is drawn unticked, and any nonzero value counts as ticked.
    if (def_.value && *def_.value != 0) {
        mark[1] = static_cast<char>(glyph::kCheckMark);
    }
    host.put(def_.row, def_.col, mark, attr);
    host.put(def_.row, def_.col + 4, def_.label, attr);
}

// Both act() and click() end here. With no variable nothing changes and the box does not complete;
// a value such as 5 counts as ticked and becomes 0.
FieldOutcome CheckBoxControl::toggle() {
    if (!def_.value) {
        return FieldOutcome::None;
    }
    *def_.value = *def_.value ? 0 : 1;
    return FieldOutcome::Completed;
}

FieldOutcome CheckBoxControl::act(FieldHost&, const Action& action) {
    return action.kind == Action::Kind::Toggle ? toggle() : FieldOutcome::None;
}

FieldOutcome CheckBoxControl::click(FieldHost&, Position, MouseAction) {
    return toggle();
}

}  // namespace platform
