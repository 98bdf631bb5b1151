// SPDX-License-Identifier: MIT
// The list box on its own: the rows it shows, the keys and the wheel that
// move its highlight, clicks, and a cost that does not grow with the list.

#include "platform/screen/fields/list_box.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/screen/fields/tests/field_fixture.hpp"

namespace platform::field_test {
namespace {

constexpr Attr kList = 0x30, kHigh = 0x4F;

// 4 rows by 12 columns at row 5, column 3.
struct List : FieldFixture {
    platform::Records records;
    ListBoxControl field{ListBox{.id = 3,
                                 .row = 5,
                                 .col = 3,
                                 .rows = 4,
                                 .cols = 12,
                                 .records = &records,
                                 .attr = kList,
                                 .highlight_attr = kHigh}};

    // The rows shown, clipped.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (int r = 5; r <= 8; ++r) {
            out.push_back(Clip(cells(r, 3, 12)));
        }
        return out;
    }
    void fill(int n, const std::string& prefix) {
        for (int i = 0; i < n; ++i) {
            records.push_back(prefix + std::to_string(i));
        }
    }
};

using Rows = std::vector<std::string>;

TEST(ListBox, ProgressRuleShowsTheNewLineAtTheBottom) {
    List f;
    const std::vector<Rows> expected = {
        {"L0", "", "", ""},       {"L0", "L1", "", ""},     {"L0", "L1", "L2", ""},
        {"L0", "L1", "L2", "L3"}, {"L1", "L2", "L3", "L4"}, {"L2", "L3", "L4", "L5"},
    };
    for (std::size_t n = 0; n < expected.size(); ++n) {
        f.records.push_back("L" + std::to_string(n));
        f.field.select(n);
        f.field.draw(f.host, true);
        EXPECT_EQ(f.rows(), expected[n]) << n;
        // The new line is highlighted across the list, the cursor at its start.
        const int row = 5 + static_cast<int>(std::min<std::size_t>(n, 3));
        EXPECT_EQ(f.cell(row, 3).attr, kHigh);
        EXPECT_EQ(f.cell(row, 14).attr, kHigh);
        EXPECT_EQ(f.field.cursor()->row, row);
        EXPECT_EQ(f.field.cursor()->col, 3);
    }
    EXPECT_EQ(f.cell(5, 3).attr, kList);
}

TEST(ListBox, MovingKeysAndPages) {
    List f;
    f.fill(20, "r");
    struct Step {
        Key key;
        std::size_t current;
        std::string top_row;
    };
    const std::vector<Step> steps = {
        {Key::Down, 1, "r0"},
        {Key::PageDown, 5, "r4"},
        {Key::PageDown, 9, "r8"},
        {Key::Up, 8, "r8"},
        {Key::Up, 7, "r7"},
        {Key::PageUp, 3, "r3"},
        {Key::PageUp, 0, "r0"},
        {Key::Up, 0, "r0"},
        {Key::End, 19, "r16"},
        {Key::Down, 19, "r16"},
        {Key::PageDown, 19, "r16"},
        {Key::PageUp, 15, "r12"},
        {Key::Home, 0, "r0"},
        // scrolling by one line at the edges of the view
        {Key::Down, 1, "r0"},
        {Key::Down, 2, "r0"},
        {Key::Down, 3, "r0"},
        {Key::Down, 4, "r1"},
        {Key::Down, 5, "r2"},
        {Key::Up, 4, "r2"},
        {Key::Up, 3, "r2"},
        {Key::Up, 2, "r2"},
        {Key::Up, 1, "r1"},
        {Key::Up, 0, "r0"},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(f.key(f.field, s.key), FieldOutcome::None);
        EXPECT_EQ(f.field.selected(), s.current) << s.current;
        EXPECT_EQ(f.rows()[0], s.top_row) << s.current;
    }
}

TEST(ListBox, FollowsItsRecordsWhenTheyChange) {
    List f;
    f.records = {"a", "b", "c", "d", "e", "f"};
    f.field.select(5);
    f.field.draw(f.host, true);
    EXPECT_EQ(f.rows(), (Rows{"c", "d", "e", "f"}));
    f.records.clear();
    f.field.draw(f.host, true);
    EXPECT_EQ(f.field.selected(), 0u);
    EXPECT_EQ(f.rows(), (Rows{"", "", "", ""}));
    f.records = {"x", "y"};
    f.field.select(99);  // past the end: the last entry
    f.field.draw(f.host, true);
    EXPECT_EQ(f.field.selected(), 1u);
    EXPECT_EQ(f.rows(), (Rows{"x", "y", "", ""}));
}

// A click highlights the entry under it, a double click or Enter accepts the
// current one; below the last record a click does nothing. The wheel moves
// the highlight a line at a time.
TEST(ListBox, ClicksWheelAndEnter) {
    List f;
    f.fill(10, "rec");
    f.field.draw(f.host, true);
    EXPECT_EQ(f.field.click(f.host, Position{7, 4}, MouseAction::Click), FieldOutcome::None);
    EXPECT_EQ(f.field.selected(), 2u);
    for (int i = 0; i < 5; ++i) {
        f.field.wheel(1);
    }
    f.field.wheel(-1);
    f.field.draw(f.host, true);
    EXPECT_EQ(f.field.selected(), 6u);
    EXPECT_EQ(f.rows(), (Rows{"rec4", "rec5", "rec6", "rec7"}));  // rec6 in view
    EXPECT_EQ(f.cell(7, 3).attr, kHigh);
    EXPECT_EQ(f.field.click(f.host, Position{5, 3}, MouseAction::DoubleClick),
              FieldOutcome::Completed);
    EXPECT_EQ(f.field.selected(), 4u);
    EXPECT_EQ(f.key(f.field, Key::Enter), FieldOutcome::Completed);
    EXPECT_EQ(f.field.selected(), 4u);

    List short_list;
    short_list.records = {"a", "b", "c"};
    short_list.field.select(1);
    EXPECT_EQ(short_list.field.click(short_list.host, Position{8, 3}, MouseAction::DoubleClick),
              FieldOutcome::None);
    EXPECT_EQ(short_list.field.selected(), 1u);
}

// Time of `rounds` highlight-and-draw steps over a list of n records.
double ScrollSeconds(std::size_t n, int rounds) {
    List f;
    f.records.assign(n, std::string(255, 'p'));
    f.field.select(n - 1);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        f.field.select(n - 1 - static_cast<std::size_t>(i % 2));
        f.field.draw(f.host, true);
        f.window_stack.presentPaced();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TEST(ListBox, CostDoesNotGrowWithTheLength) {
    // A step that touched every record would be thousands of times slower
    // for the long list; a generous factor keeps the test steady.
    const int rounds = 20000;
    double small = ScrollSeconds(10, rounds), large = ScrollSeconds(100000, rounds);
    for (int attempt = 0; attempt < 2 && large > 5 * small; ++attempt) {
        small = std::min(small, ScrollSeconds(10, rounds));
        large = std::min(large, ScrollSeconds(100000, rounds));
    }
    EXPECT_LT(large, 5 * small) << "10: " << small << " s, 100000: " << large << " s";
}

}  // namespace
}  // namespace platform::field_test
