// SPDX-License-Identifier: MIT
#pragma once
// Text area: lines of text shown `rows` at a time in `cols` columns, each
// cut or blank-padded; it scrolls by line and by page, the cursor never
// stands in it. With `marks`, the column after the next one tells that it
// scrolls: an up arrow on its first row while lines lie above the view, a
// down arrow on its last row while lines lie below.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/key_bindings.hpp"

namespace platform {

struct TextArea {
    FieldId id = kNoField;
    int row = 1, col = 1;
    int rows = 1, cols = 1;
    const std::vector<std::string>* lines = nullptr;
    Attr attr = 0x07;
    bool marks = false;
};

class TextAreaControl : public FieldBase {
  public:
    TextAreaControl(const TextArea& def) : def_(def) {}  // NOLINT: built from the variant

    FieldId id() const { return def_.id; }
    static constexpr KeyColumn keyColumn() { return KeyColumn::NoField; }
    static constexpr bool takesCursor() { return false; }
    Area area() const {
        return {def_.row, def_.col, def_.row + def_.rows - 1, def_.col + def_.cols - 1};
    }

    void draw(FieldHost& host, bool focused);
    std::optional<Position> cursor() const { return std::nullopt; }
    // Move Up and Down scroll by a line, Page by a page; the view stops at
    // the first line and at the last full page.
    FieldOutcome act(FieldHost& host, const Action& action);
    FieldOutcome click(FieldHost&, Position, MouseAction) { return FieldOutcome::None; }
    void wheel(int lines) { scroll(lines); }

  private:
    std::size_t maxTop() const;
    void scroll(long by);

    TextArea def_;
    std::size_t top_ = 0;
};

}  // namespace platform
