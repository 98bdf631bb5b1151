// SPDX-License-Identifier: MIT
#pragma once
// Check box: a four-character mark "[√] " or "[ ] " at (row, col), the label
// after it. Toggle or a click turns *value between 1 and 0, which completes
// the box; the cursor stays on it.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/key_bindings.hpp"

namespace platform {

struct CheckBox {
    FieldId id = kNoField;
    int row = 1, col = 1;
    std::uint8_t* value = nullptr;
    std::string label;
    Attr attr = 0x07;
    Attr focus_attr = 0x07;
};

class CheckBoxControl : public FieldBase {
  public:
    CheckBoxControl(const CheckBox& def) : def_(def) {}  // NOLINT: built from the variant

    FieldId id() const { return def_.id; }
    static constexpr KeyColumn keyColumn() { return KeyColumn::CheckBox; }
    Area area() const {
        return {def_.row, def_.col, def_.row, def_.col + 3 + static_cast<int>(def_.label.size())};
    }

    void draw(FieldHost& host, bool focused);
    // On the mark, between the brackets.
    std::optional<Position> cursor() const { return Position{def_.row, def_.col + 1}; }
    FieldOutcome act(FieldHost& host, const Action& action);
    FieldOutcome click(FieldHost& host, Position at, MouseAction action);

  private:
    FieldOutcome toggle();

    CheckBox def_;
};

}  // namespace platform
