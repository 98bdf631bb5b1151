// SPDX-License-Identifier: MIT
// The check box on its own: Space and a click toggle it and its mark.

#include "platform/screen/fields/check_box.hpp"

#include <gtest/gtest.h>

#include "platform/screen/fields/tests/field_fixture.hpp"

namespace platform::field_test {
namespace {

TEST(CheckBox, SpaceAndAClickToggleItAndItsMark) {
    FieldFixture f;
    std::uint8_t flag = 1;
    CheckBoxControl box(CheckBox{.id = 2,
                                 .row = 3,
                                 .col = 3,
                                 .value = &flag,
                                 .label = "Flag",
                                 .attr = 0x17,
                                 .focus_attr = 0x1F});
    box.draw(f.host, true);
    EXPECT_EQ(f.cells(3, 3, 8), "[\xFB] Flag");
    EXPECT_EQ(f.cell(3, 3).attr, 0x1F);
    EXPECT_EQ(f.key(box, Event::ofChar(' ')), FieldOutcome::Completed);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(f.cells(3, 3, 8), "[ ] Flag");
    EXPECT_EQ(box.click(f.host, Position{3, 8}, MouseAction::Click), FieldOutcome::Completed);
    box.draw(f.host, false);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(f.cells(3, 3, 8), "[\xFB] Flag");
    EXPECT_EQ(f.cell(3, 3).attr, 0x17);
    // Other characters leave it alone; the cursor stands on the mark.
    EXPECT_EQ(f.key(box, Event::ofChar('x')), FieldOutcome::None);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(box.cursor()->row, 3);
    EXPECT_EQ(box.cursor()->col, 4);
}

}  // namespace
}  // namespace platform::field_test
