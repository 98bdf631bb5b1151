// SPDX-License-Identifier: MIT
// The button on its own: the lines of its caption, and what presses it.

#include "platform/screen/fields/button.hpp"

#include <gtest/gtest.h>

#include "platform/screen/fields/tests/field_fixture.hpp"

namespace platform::field_test {
namespace {

// Checks how a button paints its caption and which input completes it. The buttons are drawn
// straight through the fixture's host and the cells read back by window position, so a caption
// painted without the window's offset fails; keys pass through the key table first, while clicks
// go directly to the control.
TEST(Button, CaptionLines) {
    FieldFixture f;
    ButtonControl one(Button{
        .id = 1, .row = 1, .col = 2, .caption = " Continue |", .attr = 0x70, .focus_attr = 0x1F});
    ButtonControl two(Button{.id = 2,
                             .row = 3,
                             .col = 2,
                             .caption = "Top|Bottom|",
                             .attr = 0x70,
                             .focus_attr = 0x1F,
                             .width = 8});
    one.draw(f.host, true);
    two.draw(f.host, false);
    // The ten caption characters fill columns 2 to 11; columns 1 and 12 lie outside the button.
    EXPECT_EQ(f.cells(1, 1, 12), "  Continue  ");
    EXPECT_EQ(f.cell(1, 2).attr, 0x1F);
    EXPECT_EQ(f.cell(1, 12), Cell{});  // the "|" is not shown
    EXPECT_EQ(f.cells(3, 2, 9), "Top      ");
    EXPECT_EQ(f.cells(4, 2, 9), "Bottom   ");
    // Column 9 is the last of the 8 starting at 2, so the padding carries the colour too.
    EXPECT_EQ(f.cell(4, 9).attr, 0x70);
    EXPECT_EQ(f.cell(5, 2), Cell{});  // no line after the last "|"
}

TEST(Button, EnterSpaceAndAClickPressIt) {
    FieldFixture f;
    ButtonControl ok(Button{.id = 1, .caption = " OK "});
    EXPECT_EQ(f.key(ok, Key::Enter), FieldOutcome::Completed);
    EXPECT_EQ(f.key(ok, Event::ofChar(' ')), FieldOutcome::Completed);
    EXPECT_EQ(ok.click(f.host, Position{1, 2}, MouseAction::Click), FieldOutcome::Completed);
    EXPECT_EQ(f.key(ok, Event::ofChar('x')), FieldOutcome::None);
}

}  // namespace
}  // namespace platform::field_test
