// SPDX-License-Identifier: MIT
#pragma once
// Entry field: shows `width` columns of a blank-padded text variable.
// *value keeps its length; the user types at most `capacity` characters
// (never more than value->size()), scrolling within the columns shown.
// Typing inserts (Insert toggles overwrite).

#include <cstddef>
#include <optional>
#include <string>

#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/key_bindings.hpp"

namespace platform {

struct EntryField {
    FieldId id = kNoField;
    int row = 1, col = 1;
    int width = 0;
    std::string* value = nullptr;
    std::size_t capacity = 0;
    Attr attr = 0x07;
    Attr focus_attr = 0x07;
};

class EntryFieldControl : public FieldBase {
  public:
    EntryFieldControl(const EntryField& def) : def_(def) {}  // NOLINT: built from the variant

    FieldId id() const { return def_.id; }
    static constexpr KeyColumn keyColumn() { return KeyColumn::Entry; }
    static constexpr bool completesWhenLeft() { return true; }
    Area area() const { return {def_.row, def_.col, def_.row, def_.col + def_.width - 1}; }

    // The caret comes in at the end of the text, the view at its start.
    void entered();
    void draw(FieldHost& host, bool focused);
    std::optional<Position> cursor() const;
    // Edits; no other action is its own.
    FieldOutcome act(FieldHost& host, const Action& action);
    // A click puts the caret under the mouse, or at the text's end.
    FieldOutcome click(FieldHost& host, Position at, MouseAction action);

  private:
    std::size_t limit() const;
    std::size_t textLength() const;

    EntryField def_;
    std::size_t caret_ = 0;
    std::size_t scroll_ = 0;
};

}  // namespace platform
