// SPDX-License-Identifier: MIT
// The text area on its own: lines cut to its columns, scrolling by line, by
// page and by the wheel, and the marks that tell where more lines lie.

#include "platform/screen/fields/text_area.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/screen/fields/tests/field_fixture.hpp"

namespace platform::field_test {
namespace {

// 3 rows by 5 columns with its marks in column 7, as a message window's
// message: the keys reach it through the message window's table.
TEST(TextArea, ScrollsWithMarksThatTellWhereMoreLinesLie) {
    FieldFixture f;
    std::vector<std::string> lines = {"l0", "l1", "long line", "l3", "l4", "l5", "l6"};
    TextAreaControl area(TextArea{.id = 1,
                                  .row = 1,
                                  .col = 1,
                                  .rows = 3,
                                  .cols = 5,
                                  .lines = &lines,
                                  .attr = 0x4F,
                                  .marks = true});
    using Rows = std::vector<std::string>;
    const auto rows = [&] { return Rows{f.cells(1, 1, 5), f.cells(2, 1, 5), f.cells(3, 1, 5)}; };
    const auto marks = [&] {
        return std::string{static_cast<char>(f.cell(1, 7).ch), static_cast<char>(f.cell(3, 7).ch)};
    };
    area.draw(f.host, false);
    EXPECT_EQ(rows(), (Rows{"l0   ", "l1   ", "long "}));  // cut to the columns
    EXPECT_EQ(marks(), " \x19");
    EXPECT_EQ(f.cell(1, 1).attr, 0x4F);
    struct Step {
        std::optional<Key> key;  // none: the wheel, up by a line
        Rows rows;
        std::string marks;
    };
    const std::vector<Step> steps = {
        {Key::Down, {"l1   ", "long ", "l3   "}, "\x18\x19"},   // lines both ways
        {Key::PageDown, {"l4   ", "l5   ", "l6   "}, "\x18 "},  // stops at the last page
        {Key::Down, {"l4   ", "l5   ", "l6   "}, "\x18 "},
        {std::nullopt, {"l3   ", "l4   ", "l5   "}, "\x18\x19"},
        {Key::PageUp, {"l0   ", "l1   ", "long "}, " \x19"},
        {Key::Up, {"l0   ", "l1   ", "long "}, " \x19"},
    };
    for (const Step& s : steps) {
        if (s.key) {
            EXPECT_EQ(f.key(area, *s.key, KeyMap::Message), FieldOutcome::None);
        } else {
            area.wheel(-1);
            area.draw(f.host, false);
        }
        EXPECT_EQ(rows(), s.rows);
        EXPECT_EQ(marks(), s.marks);
    }
    EXPECT_FALSE(area.cursor());
    EXPECT_EQ(area.click(f.host, Position{2, 2}, MouseAction::Click), FieldOutcome::None);
}

}  // namespace
}  // namespace platform::field_test
