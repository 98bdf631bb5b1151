// SPDX-License-Identifier: MIT
#pragma once
// Button: pressed by Press or a click, which completes it. "|" in the
// caption ends a line and is not shown; width 0 means the width of the
// caption's longest line.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/key_bindings.hpp"

namespace platform {

struct Button {
    FieldId id = kNoField;
    int row = 1, col = 1;
    std::string caption;
    Attr attr = 0x07;
    Attr focus_attr = 0x07;
    int width = 0;
};

class ButtonControl : public FieldBase {
  public:
    ButtonControl(const Button& def);  // NOLINT: built from the variant

    FieldId id() const { return def_.id; }
    static constexpr KeyColumn keyColumn() { return KeyColumn::Button; }
    Area area() const {
        return {def_.row, def_.col, def_.row + static_cast<int>(lines_.size()) - 1,
                def_.col + width_ - 1};
    }

    void draw(FieldHost& host, bool focused);
    std::optional<Position> cursor() const { return Position{def_.row, def_.col}; }
    FieldOutcome act(FieldHost&, const Action& action) {
        return action.kind == Action::Kind::Press ? FieldOutcome::Completed : FieldOutcome::None;
    }
    FieldOutcome click(FieldHost&, Position, MouseAction) { return FieldOutcome::Completed; }

  private:
    Button def_;
    std::vector<std::string> lines_;  // of the caption, each padded to the width
    int width_ = 0;
};

}  // namespace platform
