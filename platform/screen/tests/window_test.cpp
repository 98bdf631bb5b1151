// SPDX-License-Identifier: MIT
// Component tests of the window service on the headless terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/console.hpp"
#include "platform/screen/headless_terminal.hpp"
#include "platform/screen/window.hpp"

namespace platform {
namespace {

constexpr Attr kEntry = 0x70, kEntryFocus = 0x1F, kList = 0x30, kHigh = 0x4F;
constexpr Attr kButton = 0x70, kButtonFocus = 0x2F;

// A window at screen row 3, column 5 with one field of each kind and a second
// entry field last:
//   1 entry  (row 2, col 3, 10 columns of a 20-byte variable, capacity 16)
//   2 check  (row 3, col 3)
//   3 list   (rows 5-8, col 3, 4 rows by 12 columns)
//   4 button (row 10, col 3, " OK |")
//   5 entry  (row 12, col 3, 5 columns)
struct Form {
    HeadlessTerminal term;
    Console console{term};
    std::string name = std::string(20, ' ');
    std::uint8_t flag = 1;
    std::vector<std::string> records;
    std::string other = std::string(8, ' ');

    WindowDef def() {
        return WindowDef{3,
                         5,
                         14,
                         30,
                         {Paint{1, 1, 14, 30, ' ', 0x17}},
                         {Text{1, 2, "Form", 0x1E}},
                         {EntryField{.id = 1,
                                     .row = 2,
                                     .col = 3,
                                     .width = 10,
                                     .value = &name,
                                     .capacity = 16,
                                     .attr = kEntry,
                                     .focus_attr = kEntryFocus},
                          CheckBox{.id = 2,
                                   .row = 3,
                                   .col = 3,
                                   .value = &flag,
                                   .label = "Flag",
                                   .attr = 0x17,
                                   .focus_attr = 0x1F},
                          ListBox{.id = 3,
                                  .row = 5,
                                  .col = 3,
                                  .rows = 4,
                                  .cols = 12,
                                  .records = &records,
                                  .attr = kList,
                                  .highlight_attr = kHigh},
                          Button{.id = 4,
                                 .row = 10,
                                 .col = 3,
                                 .caption = " OK |",
                                 .attr = kButton,
                                 .focus_attr = kButtonFocus},
                          EntryField{.id = 5,
                                     .row = 12,
                                     .col = 3,
                                     .width = 5,
                                     .value = &other,
                                     .capacity = 8,
                                     .attr = kEntry,
                                     .focus_attr = kEntryFocus}}};
    }
    // Screen position of a window position.
    static int r(int r) { return 3 + r - 1; }
    static int c(int c) { return 5 + c - 1; }
};

// What one event does in a field: the completion it reports (or none) and
// where the cursor stands after it.
struct KeyCase {
    int from;
    Event event;
    std::optional<Completion> completes;
    int cursor_after;
};

Event K(Key k) {
    return Event::ofKey(k);
}
Event Space() {
    return Event::ofChar(' ');
}

TEST(WindowKeys, TableOfKeysPerFieldKind) {
    const std::vector<KeyCase> cases = {
        // entry field
        {1, K(Key::Tab), Completion{1, 2}, 2},
        {1, K(Key::BackTab), Completion{1, 5}, 5},  // wraps to the last
        {1, K(Key::Enter), Completion{1, 2}, 2},
        {1, K(Key::Down), Completion{1, 2}, 2},
        {1, K(Key::Up), Completion{1, 1}, 1},    // first field: stays, completes
        {5, K(Key::Down), Completion{5, 5}, 5},  // last field: stays, completes
        {5, K(Key::Up), Completion{5, 4}, 4},
        {5, K(Key::Tab), Completion{5, 1}, 1},  // wraps to the first
        {1, K(Key::Escape), std::nullopt, 1},
        {1, K(Key::PageDown), std::nullopt, 1},
        {1, K(Key::Other), std::nullopt, 1},
        // check box
        {2, K(Key::Tab), std::nullopt, 3},
        {2, K(Key::BackTab), std::nullopt, 1},
        {2, K(Key::Enter), std::nullopt, 3},
        {2, K(Key::Down), std::nullopt, 3},
        {2, K(Key::Up), std::nullopt, 1},
        {2, Space(), Completion{2, 2}, 2},
        {2, K(Key::Left), std::nullopt, 2},
        {2, K(Key::Escape), std::nullopt, 2},
        {2, Event::ofChar('x'), std::nullopt, 2},
        // list
        {3, K(Key::Tab), Completion{3, 4}, 4},
        {3, K(Key::BackTab), Completion{3, 2}, 2},
        {3, K(Key::Enter), Completion{3, 3}, 3},
        {3, K(Key::Down), std::nullopt, 3},
        {3, K(Key::Up), std::nullopt, 3},
        {3, Space(), std::nullopt, 3},
        {3, K(Key::PageDown), std::nullopt, 3},
        {3, K(Key::Escape), std::nullopt, 3},
        // button
        {4, K(Key::Enter), Completion{4, 4}, 4},
        {4, Space(), Completion{4, 4}, 4},
        {4, K(Key::Tab), std::nullopt, 5},
        {4, K(Key::BackTab), std::nullopt, 3},
        {4, K(Key::Down), std::nullopt, 5},
        {4, K(Key::Up), std::nullopt, 3},
        {4, K(Key::Left), std::nullopt, 4},
        {4, K(Key::Escape), std::nullopt, 4},
        // F1 beeps everywhere and does nothing else
        {1, K(Key::F1), std::nullopt, 1},
        {3, K(Key::F1), std::nullopt, 3},
        {4, K(Key::F1), std::nullopt, 4},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const KeyCase& kc = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + " from field " + std::to_string(kc.from));
        Form f;
        f.records = {"a", "b", "c"};
        Window w(f.console, f.def());
        w.moveTo(kc.from);
        f.term.push(kc.event);
        if (kc.completes) {
            const Completion c = w.run();
            EXPECT_EQ(c.completed, kc.completes->completed);
            EXPECT_EQ(c.current, kc.completes->current);
        } else {
            EXPECT_THROW(w.run(), HeadlessInputExhausted);
        }
        EXPECT_EQ(w.currentField(), kc.cursor_after);
        EXPECT_EQ(f.term.beeps, kc.event.key == Key::F1 ? 1 : 0);
    }
}

TEST(WindowKeys, SpaceTogglesTheCheckBoxAndItsMark) {
    Form f;
    Window w(f.console, f.def());
    w.moveTo(2);
    const auto mark = [&] {
        return std::string(f.console.screen().rowBytes(Form::r(3)).substr(Form::c(3) - 1, 8));
    };
    EXPECT_EQ(mark(), "[\xFB] Flag");
    f.term.push(Space());
    w.run();
    EXPECT_EQ(f.flag, 0);
    EXPECT_EQ(mark(), "[ ] Flag");
    f.term.push(Space());
    w.run();
    EXPECT_EQ(f.flag, 1);
    EXPECT_EQ(mark(), "[\xFB] Flag");
    // The cursor stands on the mark.
    EXPECT_EQ(f.console.screen().cursor_row, Form::r(3));
    EXPECT_EQ(f.console.screen().cursor_col, Form::c(4));
}

// The text of a window row range as shown on the screen.
std::string Cells(const Screen& s, int row, int col, int n) {
    return std::string(
        s.rowBytes(row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(n)));
}

std::string Clip(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

struct EditCase {
    std::string name;
    std::vector<Event> keys;
    std::string value;  // clipped
    int caret;          // from the field's first column
    int beeps;
};

std::vector<Event> Typed(std::string_view text) {
    std::vector<Event> out;
    for (char c : text) {
        out.push_back(Event::ofChar(static_cast<std::uint8_t>(c)));
    }
    return out;
}

std::vector<Event> Cat(std::initializer_list<std::vector<Event>> parts) {
    std::vector<Event> out;
    for (const auto& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

TEST(EntryField, EditingKeys) {
    const std::vector<Event> home = {K(Key::Home)}, end = {K(Key::End)}, left = {K(Key::Left)},
                             right = {K(Key::Right)}, bs = {K(Key::Backspace)},
                             del = {K(Key::Delete)}, ins = {K(Key::Insert)};
    const std::string full16 = "abcdefghijklmnop";
    const std::vector<EditCase> cases = {
        {"typing appends", Typed("abc"), "abc", 3, 0},
        {"insert at home", Cat({Typed("abc"), home, Typed("X")}), "Xabc", 1, 0},
        {"overwrite after Insert", Cat({Typed("abc"), home, ins, Typed("XY")}), "XYc", 2, 0},
        {"Insert toggles back", Cat({Typed("abc"), home, ins, ins, Typed("X")}), "Xabc", 1, 0},
        {"space types a blank", Typed("a b"), "a b", 3, 0},
        {"capacity stops typing", Typed(full16 + "qr"), full16, 10 - 1, 2},
        {"insert into a full field beeps", Cat({Typed(full16), home, Typed("Z")}), full16, 0, 1},
        {"overwrite in a full field", Cat({Typed(full16), home, ins, Typed("Z")}),
         "Z" + full16.substr(1), 1, 0},
        {"backspace at the start", Cat({Typed("abc"), home, bs}), "abc", 0, 0},
        {"backspace in the middle", Cat({Typed("abcd"), left, left, bs}), "acd", 1, 0},
        {"backspace at the capacity edge", Cat({Typed(full16), bs}), full16.substr(0, 15), 9, 0},
        {"delete at the end", Cat({Typed("abc"), end, del}), "abc", 3, 0},
        {"delete at the capacity edge", Cat({Typed(full16), del}), full16, 9, 0},
        {"delete in the middle", Cat({Typed("abcd"), home, right, del}), "acd", 1, 0},
        {"delete at home", Cat({Typed("abcd"), home, del}), "bcd", 0, 0},
        {"right stops at the text end", Cat({Typed("ab"), home, right, right, right}), "ab", 2, 0},
        {"left stops at the start", Cat({Typed("ab"), left, left, left}), "ab", 0, 0},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        Window w(f.console, f.def());
        for (const Event& e : c.keys) {
            f.term.push(e);
        }
        EXPECT_THROW(w.run(), HeadlessInputExhausted);
        EXPECT_EQ(f.name.size(), 20u);  // the variable keeps its length
        EXPECT_EQ(Clip(f.name), c.value);
        EXPECT_EQ(f.name.substr(16), "    ");  // nothing typed past the capacity
        EXPECT_EQ(f.console.screen().cursor_row, Form::r(2));
        EXPECT_EQ(f.console.screen().cursor_col, Form::c(3) + c.caret);
        EXPECT_EQ(f.term.beeps, c.beeps);
    }
}

TEST(EntryField, ScrollsWithinTheColumnsShown) {
    Form f;
    Window w(f.console, f.def());
    const Screen& s = f.console.screen();
    f.term.type("abcdefghijklmn");
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(Cells(s, Form::r(2), Form::c(3), 10), "fghijklmn ");
    EXPECT_EQ(s.cursor_col, Form::c(3) + 9);
    EXPECT_EQ(s.at(Form::r(2), Form::c(3)).attr, kEntryFocus);
    EXPECT_EQ(s.at(Form::r(2), Form::c(3) + 10), (Cell{' ', 0x17}));  // nothing past the field
    f.term.push(K(Key::Home));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(Cells(s, Form::r(2), Form::c(3), 10), "abcdefghij");
    EXPECT_EQ(s.cursor_col, Form::c(3));
    f.term.push(K(Key::End));
    f.term.push(K(Key::Left));
    f.term.push(K(Key::Left));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(Cells(s, Form::r(2), Form::c(3), 10), "fghijklmn ");  // the view holds
    EXPECT_EQ(s.cursor_col, Form::c(3) + 7);
    // Left unfocused, the field shows its start again in its normal colour.
    f.term.push(K(Key::Tab));
    EXPECT_EQ(w.run().completed, 1);
    EXPECT_EQ(Cells(s, Form::r(2), Form::c(3), 10), "abcdefghij");
    EXPECT_EQ(s.at(Form::r(2), Form::c(3)).attr, kEntry);
    // Coming back, the caret stands at the end of the text.
    w.moveTo(1);
    EXPECT_EQ(s.cursor_col, Form::c(3) + 9);
    EXPECT_EQ(Cells(s, Form::r(2), Form::c(3), 10), "fghijklmn ");
}

// A field filled to its capacity shows its last characters in every column
// shown, the caret on the last column: a field as wide as its capacity (the
// file dialog's mask) shows all that it holds.
TEST(EntryField, FullFieldShowsItsLastCharactersInEveryColumn) {
    struct FullCase {
        int width;
        std::size_t capacity, length;
    };
    for (const FullCase& fc : {FullCase{12, 12, 13}, FullCase{25, 64, 65}}) {
        SCOPED_TRACE(fc.width);
        HeadlessTerminal term;
        Console console{term};
        std::string value(fc.length, ' ');
        Window w(console, WindowDef{1,
                                    1,
                                    1,
                                    80,
                                    {},
                                    {},
                                    {EntryField{.id = 1,
                                                .width = fc.width,
                                                .value = &value,
                                                .capacity = fc.capacity,
                                                .attr = 0x1F,
                                                .focus_attr = 0x1E}}});
        std::string typed;
        for (std::size_t i = 0; i < fc.capacity + 1; ++i) {
            typed += static_cast<char>('A' + i % 26);
        }
        term.type(typed);
        EXPECT_THROW(w.run(), HeadlessInputExhausted);
        EXPECT_EQ(term.beeps, 1);  // the one past the capacity
        const std::string kept = typed.substr(0, fc.capacity);
        EXPECT_EQ(value.substr(0, fc.capacity), kept);
        const Screen& s = console.screen();
        EXPECT_EQ(Cells(s, 1, 1, fc.width), kept.substr(fc.capacity - fc.width));
        EXPECT_EQ(s.cursor_col, fc.width);
        // Backspace takes the last character; the view stays.
        term.push(K(Key::Backspace));
        EXPECT_THROW(w.run(), HeadlessInputExhausted);
        EXPECT_EQ(Cells(s, 1, 1, fc.width),
                  kept.substr(fc.capacity - fc.width, fc.width - 1) + " ");
        EXPECT_EQ(s.cursor_col, fc.width);
    }
}

TEST(EntryField, CaretStartsAtTheTextEnd) {
    Form f;
    f.name.replace(0, 3, "abc");
    Window w(f.console, f.def());
    EXPECT_EQ(f.console.screen().cursor_col, Form::c(3) + 3);
    EXPECT_TRUE(f.console.screen().cursor_shown);
    f.term.push(K(Key::Home));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    w.moveTo(1);  // already there: the caret stays
    EXPECT_EQ(f.console.screen().cursor_col, Form::c(3));
}

TEST(EntryField, RedisplayShowsTheVariable) {
    Form f;
    Window w(f.console, f.def());
    f.other = "XY      ";
    w.redisplayField(5);
    EXPECT_EQ(Cells(f.console.screen(), Form::r(12), Form::c(3), 5), "XY   ");
    f.name.replace(0, 4, "NAME");
    w.redisplay();
    EXPECT_EQ(Cells(f.console.screen(), Form::r(2), Form::c(3), 10), "NAME      ");
}

// The rows a list field shows, clipped.
std::vector<std::string> ListRows(const Form& f) {
    std::vector<std::string> rows;
    for (int r = 5; r <= 8; ++r) {
        rows.push_back(Clip(Cells(f.console.screen(), Form::r(r), Form::c(3), 12)));
    }
    return rows;
}

struct ClickCase {
    std::string name;
    int from;
    Event click;
    std::vector<Completion> completions;  // in the order run() reports them
    int cursor_after;
};

TEST(WindowMouse, ClicksMoveTheCursorAndComplete) {
    const auto click = [](int r, int c) {
        return Event::ofMouse(MouseAction::Click, Form::r(r), Form::c(c));
    };
    const std::vector<ClickCase> cases = {
        {"entry to button: two completions", 1, click(10, 4), {{1, 4}, {4, 4}}, 4},
        {"entry to check box: two completions", 1, click(3, 8), {{1, 2}, {2, 2}}, 2},
        {"check box to button: the press alone", 2, click(10, 3), {{4, 4}}, 4},
        {"button to entry: none", 4, click(12, 4), {}, 5},
        {"entry to list: leaving the entry", 1, click(6, 5), {{1, 3}}, 3},
        {"list to entry: leaving the list", 3, click(2, 3), {{3, 1}}, 1},
        {"list to button", 3, click(10, 5), {{3, 4}, {4, 4}}, 4},
        {"button on itself", 4, click(10, 3), {{4, 4}}, 4},
        {"outside every field", 1, click(13, 20), {}, 1},
        {"past the button's caption", 1, click(10, 7), {}, 1},
        {"double click on a list entry accepts",
         1,
         Event::ofMouse(MouseAction::DoubleClick, Form::r(6), Form::c(3)),
         {{1, 3}, {3, 3}},
         3},
        {"below the list's last record", 1, click(8, 3), {{1, 3}}, 3},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Form f;
        f.records = {"a", "b", "c"};
        Window w(f.console, f.def());
        w.moveTo(c.from);
        f.term.push(c.click);
        for (const Completion& want : c.completions) {
            const Completion got = w.run();
            EXPECT_EQ(got.completed, want.completed);
            EXPECT_EQ(got.current, want.current);
        }
        EXPECT_THROW(w.run(), HeadlessInputExhausted);  // nothing more is reported
        EXPECT_EQ(w.currentField(), c.cursor_after);
    }
}

TEST(WindowMouse, ListClicksHighlightAndWheelScrolls) {
    Form f;
    for (int i = 0; i < 10; ++i) {
        f.records.push_back("rec" + std::to_string(i));
    }
    Window w(f.console, f.def());
    w.moveTo(3);
    f.term.push(Event::ofMouse(MouseAction::Click, Form::r(7), Form::c(4)));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(w.highlighted(3), 2u);
    EXPECT_EQ(f.flag, 1);
    // The wheel over the list moves through it without moving the cursor.
    w.moveTo(1);
    for (int i = 0; i < 5; ++i) {
        f.term.push(Event::ofMouse(MouseAction::WheelDown, Form::r(5), Form::c(3)));
    }
    f.term.push(Event::ofMouse(MouseAction::WheelUp, Form::r(5), Form::c(3)));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(w.highlighted(3), 6u);
    EXPECT_EQ(w.currentField(), 1);
    // rec4 to rec7 stay in view, rec6 highlighted.
    EXPECT_EQ(ListRows(f), (std::vector<std::string>{"rec4", "rec5", "rec6", "rec7"}));
    EXPECT_EQ(f.console.screen().at(Form::r(7), Form::c(3)).attr, kHigh);
    // Clicking the caret into an entry field.
    f.name.replace(0, 5, "hello");
    w.redisplay();
    f.term.push(Event::ofMouse(MouseAction::Click, Form::r(2), Form::c(5)));
    f.term.type("X");
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(Clip(f.name), "heXllo");
}

// The second press of a double click belongs to the window that took the
// first. When that press closed it (a Continue button) or opened another,
// the second acts on nothing: it neither presses the button that now stands
// under the mouse nor accepts an entry of a list that opened there. Within
// one window it still counts.
TEST(WindowMouse, DoubleClickActsOnlyInTheWindowOfItsFirstPress) {
    HeadlessTerminal term;
    Console console(term);
    std::vector<std::string> records = {"one", "two"};
    const auto button_at = [](int row, int col) {
        return WindowDef{
            row,
            col,
            1,
            10,
            {},
            {},
            {Button{.id = 1, .caption = " Continue ", .attr = 0x70, .focus_attr = 0x1F}}};
    };
    const Event first = Event::ofMouse(MouseAction::Click, 5, 6);
    const Event second = Event::ofMouse(MouseAction::DoubleClick, 5, 6);
    {  // a window closed by the first press
        Window below(console, button_at(5, 5));
        {
            Window above(console, button_at(5, 5));
            term.push(first);
            term.push(second);
            EXPECT_EQ(above.run().completed, 1);
        }
        EXPECT_THROW(below.run(), HeadlessInputExhausted);
    }
    {  // a window opened by the first press
        Window below(console, button_at(5, 5));
        term.push(first);
        term.push(second);
        EXPECT_EQ(below.run().completed, 1);
        Window list(console, WindowDef{5,
                                       5,
                                       2,
                                       10,
                                       {},
                                       {},
                                       {ListBox{.id = 1,
                                                .rows = 2,
                                                .cols = 10,
                                                .records = &records,
                                                .attr = 0x17,
                                                .highlight_attr = 0x3F}}});
        EXPECT_THROW(list.run(), HeadlessInputExhausted);
    }
    {  // the same window: the double click accepts the entry
        Window list(console, WindowDef{4,
                                       5,
                                       2,
                                       10,
                                       {},
                                       {},
                                       {ListBox{.id = 1,
                                                .rows = 2,
                                                .cols = 10,
                                                .records = &records,
                                                .attr = 0x17,
                                                .highlight_attr = 0x3F}}});
        term.push(first);
        term.push(second);
        const Completion c = list.run();
        EXPECT_EQ(c.completed, 1);
        EXPECT_EQ(list.highlighted(1), 1u);
        EXPECT_TRUE(term.input.empty());
    }
}

TEST(ListBox, ProgressRuleShowsTheNewLineAtTheBottom) {
    Form f;
    Window w(f.console, f.def());
    using Rows = std::vector<std::string>;
    const std::vector<Rows> expected = {
        {"L0", "", "", ""},       {"L0", "L1", "", ""},     {"L0", "L1", "L2", ""},
        {"L0", "L1", "L2", "L3"}, {"L1", "L2", "L3", "L4"}, {"L2", "L3", "L4", "L5"},
    };
    for (std::size_t n = 0; n < expected.size(); ++n) {
        f.records.push_back("L" + std::to_string(n));
        w.highlight(3, n);
        w.moveTo(3);
        w.redisplayField(3);
        EXPECT_EQ(ListRows(f), expected[n]) << n;
        // The new line is highlighted, and the cursor stands at its start.
        const int row = Form::r(5) + static_cast<int>(std::min<std::size_t>(n, 3));
        EXPECT_EQ(f.console.screen().at(row, Form::c(3)).attr, kHigh);
        EXPECT_EQ(f.console.screen().at(row, Form::c(14)).attr, kHigh);
        EXPECT_EQ(f.console.screen().cursor_row, row);
        EXPECT_EQ(f.console.screen().cursor_col, Form::c(3));
    }
    EXPECT_EQ(f.console.screen().at(Form::r(5), Form::c(3)).attr, kList);
}

TEST(ListBox, MovingKeysAndPages) {
    Form f;
    for (int i = 0; i < 20; ++i) {
        f.records.push_back("r" + std::to_string(i));
    }
    Window w(f.console, f.def());
    w.moveTo(3);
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
        f.term.push(s.key);
        EXPECT_THROW(w.run(), HeadlessInputExhausted);
        EXPECT_EQ(w.highlighted(3), s.current) << s.current;
        EXPECT_EQ(ListRows(f)[0], s.top_row) << s.current;
        EXPECT_EQ(w.currentField(), 3);
    }
}

TEST(ListBox, FollowsItsRecordsWhenTheyChange) {
    Form f;
    f.records = {"a", "b", "c", "d", "e", "f"};
    Window w(f.console, f.def());
    w.highlight(3, 5);
    EXPECT_EQ(ListRows(f), (std::vector<std::string>{"c", "d", "e", "f"}));
    f.records.clear();
    w.redisplay();
    EXPECT_EQ(w.highlighted(3), 0u);
    EXPECT_EQ(ListRows(f), (std::vector<std::string>{"", "", "", ""}));
    f.records = {"x", "y"};
    w.redisplay();
    w.highlight(3, 99);  // past the end: the last entry
    EXPECT_EQ(w.highlighted(3), 1u);
    EXPECT_EQ(ListRows(f), (std::vector<std::string>{"x", "y", "", ""}));
}

// Time of `rounds` highlight-and-redisplay steps over a list of n records.
double ScrollSeconds(std::size_t n, int rounds) {
    Form f;
    f.records.assign(n, std::string(255, 'p'));
    Window w(f.console, f.def());
    w.highlight(3, n - 1);
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        w.highlight(3, n - 1 - static_cast<std::size_t>(i % 2));
        w.redisplayField(3);
        f.console.presentPaced();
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

TEST(WindowNesting, ClosingGivesEveryCellBack) {
    HeadlessTerminal term;
    Console console(term);
    Screen& s = console.screen();
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            s.at(r, c) = Cell{static_cast<std::uint8_t>(r * 5 + c), static_cast<Attr>(r ^ c)};
        }
    }
    s.cursor_row = 2;
    s.cursor_col = 3;
    s.cursor_shown = true;
    const Screen original = s;
    std::string text(10, 'T');
    const auto def = [&](int row, int col, int rows, int cols) {
        return WindowDef{row,
                         col,
                         rows,
                         cols,
                         {Paint{1, 1, rows, cols, 0xB1, 0x1E}},
                         {},
                         {EntryField{.id = 1,
                                     .width = 5,
                                     .value = &text,
                                     .capacity = 10,
                                     .attr = 0x70,
                                     .focus_attr = 0x1F}}};
    };
    {
        Window a(console, def(3, 10, 10, 40));
        const Screen after_a = s;
        EXPECT_EQ(s.at(3, 11).ch, 'T');
        {
            Window b(console, def(8, 30, 15, 60));  // overlaps a, clipped at the edge
            EXPECT_EQ(console.windows().size(), 2u);
            EXPECT_EQ(console.windows()[0], &a);
            EXPECT_EQ(console.windows()[1], &b);
            EXPECT_EQ(s.at(20, 80).ch, 0xB1);
            {
                Window c(console, def(1, 1, 25, 80));
                EXPECT_EQ(s.at(25, 80).ch, 0xB1);
            }
            EXPECT_EQ(s.at(5, 5), original.at(5, 5));
            EXPECT_EQ(s.at(10, 35).ch, 0xB1);
        }
        for (int r = 1; r <= kScreenRows; ++r) {
            for (int c = 1; c <= kScreenCols; ++c) {
                ASSERT_EQ(s.at(r, c), after_a.at(r, c)) << r << "," << c;
            }
        }
        EXPECT_EQ(s.cursor_row, after_a.cursor_row);
        EXPECT_EQ(s.cursor_col, after_a.cursor_col);
    }
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            ASSERT_EQ(s.at(r, c), original.at(r, c)) << r << "," << c;
        }
    }
    EXPECT_EQ(s.cursor_row, 2);
    EXPECT_EQ(s.cursor_col, 3);
    EXPECT_TRUE(s.cursor_shown);
    EXPECT_TRUE(console.windows().empty());
}

TEST(WindowNesting, AWindowClosedUnderAnotherGivesItsCellsBackLater) {
    HeadlessTerminal term;
    Console console(term);
    Screen& s = console.screen();
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            s.at(r, c) = Cell{static_cast<std::uint8_t>(r * 3 + c), static_cast<Attr>(c)};
        }
    }
    const Screen original = s;
    const auto def = [](int row, int col, std::uint8_t ch) {
        return WindowDef{row, col, 6, 20, {Paint{1, 1, 6, 20, ch, 0x1E}}, {}, {}};
    };
    auto a = std::make_unique<Window>(console, def(2, 2, 'A'));
    auto b = std::make_unique<Window>(console, def(5, 10, 'B'));
    a.reset();                                 // the lower one first
    EXPECT_EQ(s.at(2, 2), original.at(2, 2));  // a's own cells are back
    EXPECT_EQ(s.at(6, 12).ch, 'B');            // b still stands over the overlap
    EXPECT_EQ(console.windows().size(), 1u);
    b.reset();
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            ASSERT_EQ(s.at(r, c), original.at(r, c)) << r << "," << c;
        }
    }
}

TEST(WindowPainting, PaintThenTextsThenFields) {
    Form f;
    f.records = {"first"};
    WindowDef d = f.def();
    d.paint.push_back(Paint{2, 1, 2, 30, '#', 0x40});  // under the entry field
    d.texts.push_back(Text{2, 1, "ABCDEFGH", 0x50});   // over the paint, under the field
    Window w(f.console, d);
    const Screen& s = f.console.screen();
    EXPECT_EQ(Cells(s, Form::r(2), Form::c(1), 14), "AB          ##");
    EXPECT_EQ(s.at(Form::r(2), Form::c(1)).attr, 0x50);
    EXPECT_EQ(s.at(Form::r(2), Form::c(3)).attr, kEntryFocus);
    EXPECT_EQ(s.at(Form::r(2), Form::c(13)).attr, 0x40);
    EXPECT_EQ(Cells(s, Form::r(1), Form::c(2), 4), "Form");
    EXPECT_EQ(Cells(s, Form::r(10), Form::c(3), 4), " OK ");
    EXPECT_EQ(s.at(Form::r(10), Form::c(3)).attr, kButton);
    w.moveTo(4);
    EXPECT_EQ(s.at(Form::r(10), Form::c(3)).attr, kButtonFocus);
    EXPECT_EQ(s.cursor_row, Form::r(10));
    EXPECT_EQ(s.cursor_col, Form::c(3));
}

TEST(WindowPainting, ButtonCaptionLines) {
    HeadlessTerminal term;
    Console console(term);
    Window w(console, WindowDef{1,
                                1,
                                5,
                                30,
                                {},
                                {},
                                {Button{.id = 1,
                                        .row = 1,
                                        .col = 2,
                                        .caption = " Continue |",
                                        .attr = 0x70,
                                        .focus_attr = 0x1F},
                                 Button{.id = 2,
                                        .row = 3,
                                        .col = 2,
                                        .caption = "Top|Bottom|",
                                        .attr = 0x70,
                                        .focus_attr = 0x1F,
                                        .width = 8}}});
    const Screen& s = console.screen();
    EXPECT_EQ(Cells(s, 1, 1, 12), "  Continue  ");
    EXPECT_EQ(s.at(1, 2).attr, 0x1F);
    EXPECT_EQ(s.at(1, 12).attr, 0x07);  // the "|" is not shown
    EXPECT_EQ(Cells(s, 3, 2, 9), "Top      ");
    EXPECT_EQ(Cells(s, 4, 2, 9), "Bottom   ");
    EXPECT_EQ(s.at(4, 9).attr, 0x70);
    EXPECT_EQ(s.at(5, 2), Cell{});
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// A text area of 3 rows by 5 columns with its marks in column 7, above a
// button, in a message window: the keys scroll the text while the cursor
// stays on the button.
struct Message {
    HeadlessTerminal term;
    Console console{term};
    std::vector<std::string> lines = {"l0", "l1", "long line", "l3", "l4", "l5", "l6"};
    Window window{console,
                  WindowDef{.row = 1,
                            .col = 1,
                            .rows = 5,
                            .cols = 10,
                            .fields = {TextArea{.id = 1,
                                                .row = 1,
                                                .col = 1,
                                                .rows = 3,
                                                .cols = 5,
                                                .lines = &lines,
                                                .attr = 0x4F,
                                                .marks = true},
                                       Button{.id = 2, .row = 5, .col = 1, .caption = " OK "}},
                            .keys = KeyMap::Message,
                            .message = 1}};

    std::vector<std::string> rows() const {
        return {Cells(console.screen(), 1, 1, 5), Cells(console.screen(), 2, 1, 5),
                Cells(console.screen(), 3, 1, 5)};
    }
    std::string marks() const {
        return {static_cast<char>(console.screen().at(1, 7).ch),
                static_cast<char>(console.screen().at(3, 7).ch)};
    }
};

TEST(TextArea, ScrollsWithMarksThatTellWhereMoreLinesLie) {
    Message m;
    using Rows = std::vector<std::string>;
    EXPECT_EQ(m.rows(), (Rows{"l0   ", "l1   ", "long "}));  // cut to the columns
    EXPECT_EQ(m.marks(), " \x19");
    struct Step {
        Event event;
        Rows rows;
        std::string marks;
    };
    const std::vector<Step> steps = {
        {K(Key::Down), {"l1   ", "long ", "l3   "}, "\x18\x19"},   // lines both ways
        {K(Key::PageDown), {"l4   ", "l5   ", "l6   "}, "\x18 "},  // stops at the last page
        {K(Key::Down), {"l4   ", "l5   ", "l6   "}, "\x18 "},
        {Event::ofMouse(MouseAction::WheelUp, 5, 9), {"l3   ", "l4   ", "l5   "}, "\x18\x19"},
        {K(Key::PageUp), {"l0   ", "l1   ", "long "}, " \x19"},
        {K(Key::Up), {"l0   ", "l1   ", "long "}, " \x19"},
    };
    for (const Step& s : steps) {
        m.term.push(s.event);
        EXPECT_THROW(m.window.run(), HeadlessInputExhausted);
        EXPECT_EQ(m.rows(), s.rows);
        EXPECT_EQ(m.marks(), s.marks);
        EXPECT_EQ(m.window.currentField(), 2);  // the cursor stays on the button
        EXPECT_EQ(m.console.screen().cursor_row, 5);
    }
    // The area takes no cursor: Tab wraps from the button to itself, a click
    // on the text does nothing.
    m.term.push(Event::ofMouse(MouseAction::Click, 2, 2));
    m.term.push(K(Key::Tab));
    m.term.push(K(Key::Enter));
    const Completion c = m.window.run();
    EXPECT_EQ(c.completed, 2);
    EXPECT_EQ(c.current, 2);
}

// Completions and the window's operations name fields by the ids of the
// table, whatever their order: moving a field in the table changes only the
// order in which the cursor visits it.
TEST(WindowIds, CompletionsNameTheFieldsByTheirIdsNotTheirPlaces) {
    HeadlessTerminal term;
    Console console(term);
    std::string text(8, ' ');
    std::vector<std::string> records = {"a", "b", "c"};
    Window w(
        console,
        WindowDef{
            .row = 1,
            .col = 1,
            .rows = 6,
            .cols = 20,
            .fields = {Button{.id = 40, .row = 5, .caption = " OK "},
                       EntryField{.id = 7, .row = 1, .width = 8, .value = &text, .capacity = 8},
                       ListBox{.id = 12, .row = 2, .rows = 3, .cols = 5, .records = &records}}});
    EXPECT_EQ(w.currentField(), 40);  // the first in the table
    w.moveTo(7);
    term.push(K(Key::Tab));
    Completion c = w.run();
    EXPECT_EQ(c.completed, 7);
    EXPECT_EQ(c.current, 12);
    w.highlight(12, 2);
    EXPECT_EQ(w.highlighted(12), 2u);
    term.push(K(Key::Tab));  // from the list, wrapping to the button
    c = w.run();
    EXPECT_EQ(c.completed, 12);
    EXPECT_EQ(c.current, 40);
    term.push(Event::ofMouse(MouseAction::Click, 1, 3));  // onto the entry field
    term.push(K(Key::Enter));
    c = w.run();
    EXPECT_EQ(c.completed, 7);
    EXPECT_EQ(c.current, 12);
}

// A window whose table gives an id twice, leaves one out, or that is asked
// to act on an id it does not have stops at once in a debug build.
TEST(WindowIds, DebugBuildStopsOnAnIdThatIsRepeatedMissingOrUnknown) {
#ifdef NDEBUG
    GTEST_SKIP() << "the check is made in debug builds";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto open = [](std::vector<Field> fields) {
        HeadlessTerminal term;
        Console console(term);
        Window w(console, WindowDef{.row = 1, .col = 1, .rows = 5, .cols = 20, .fields = fields});
    };
    EXPECT_DEATH(open({Button{.id = 1, .caption = "a"}, Button{.id = 1, .row = 2, .caption = "b"}}),
                 "two fields of one id: field id 1");
    EXPECT_DEATH(open({Button{.id = 1, .caption = "a"}, Button{.row = 2, .caption = "b"}}),
                 "a field without an id");
    const auto actOn = [](void (*act)(Window&)) {
        HeadlessTerminal term;
        Console console(term);
        Window w(console, WindowDef{.row = 1,
                                    .col = 1,
                                    .rows = 5,
                                    .cols = 20,
                                    .fields = {Button{.id = 7, .caption = "a"}}});
        act(w);
    };
    EXPECT_DEATH(actOn([](Window& w) { w.moveTo(8); }), "no field of this id: field id 8");
    EXPECT_DEATH(actOn([](Window& w) { w.highlight(9, 0); }), "field id 9");
    EXPECT_DEATH(actOn([](Window& w) { w.expectFields({7, 10}); }), "field id 10");
    // The ids it has pass.
    actOn([](Window& w) {
        w.expectFields({7});
        w.moveTo(7);
    });
#endif
}

}  // namespace
}  // namespace platform
