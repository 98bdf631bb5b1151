// SPDX-License-Identifier: MIT
// The window on the headless terminal: the cursor's moves and completions by
// key and by click, the loop, nesting, painting and the ids of its fields.
// Each field kind's own behaviour is tested beside it, in fields/tests.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/tests/headless_terminal.hpp"
#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"
#include "tests/support/screen_text.hpp"

namespace platform {
namespace {

using test_support::ScreenText;

constexpr Attr kEntry = 0x70, kEntryFocus = 0x1F, kList = 0x30, kHigh = 0x4F;
constexpr Attr kButton = 0x70, kButtonFocus = 0x2F;

// A window's table, built a part at a time:
//   WindowAt(row, col, rows, cols).fill(' ', 0x17).field(Button{...})
class WindowAt {
  public:
    WindowAt(int row, int col, int rows, int cols) : def_{row, col, rows, cols} {}
    // Paints the whole window.
    WindowAt& fill(std::uint8_t ch, Attr attr) {
        return paint(Paint{1, 1, def_.rows, def_.cols, ch, attr});
    }
    WindowAt& paint(Paint p) {
        def_.paint.push_back(p);
        return *this;
    }
    WindowAt& text(Text t) {
        def_.texts.push_back(std::move(t));
        return *this;
    }
    WindowAt& field(Field f) {
        def_.fields.push_back(std::move(f));
        return *this;
    }
    // A message window, whose keys scroll the field `text`.
    WindowAt& message(FieldId text) {
        def_.keys = KeyMap::Message;
        def_.message = text;
        return *this;
    }
    operator WindowDef() const { return def_; }  // NOLINT: a builder stands for its table

  private:
    WindowDef def_;
};

// A window at screen row 3, column 5 with one field of each kind and a second
// entry field last:
//   1 entry  (row 2, col 3, 10 columns of a 20-byte variable, capacity 16)
//   2 check  (row 3, col 3)
//   3 list   (rows 5-8, col 3, 4 rows by 12 columns)
//   4 button (row 10, col 3, " OK |")
//   5 entry  (row 12, col 3, 5 columns)
struct Form {
    HeadlessTerminal term;
    WindowStack window_stack{term};
    std::string name = std::string(20, ' ');
    std::uint8_t flag = 1;
    platform::Records records;
    std::string other = std::string(8, ' ');

    WindowAt def() {
        return WindowAt(3, 5, 14, 30)
            .fill(' ', 0x17)
            .text(Text{1, 2, "Form", 0x1E})
            .field(EntryField{.id = 1,
                              .row = 2,
                              .col = 3,
                              .width = 10,
                              .value = &name,
                              .capacity = 16,
                              .attr = kEntry,
                              .focus_attr = kEntryFocus})
            .field(CheckBox{.id = 2,
                            .row = 3,
                            .col = 3,
                            .value = &flag,
                            .label = "Flag",
                            .attr = 0x17,
                            .focus_attr = 0x1F})
            .field(ListBox{.id = 3,
                           .row = 5,
                           .col = 3,
                           .rows = 4,
                           .cols = 12,
                           .records = &records,
                           .attr = kList,
                           .highlight_attr = kHigh})
            .field(Button{.id = 4,
                          .row = 10,
                          .col = 3,
                          .caption = " OK |",
                          .attr = kButton,
                          .focus_attr = kButtonFocus})
            .field(EntryField{.id = 5,
                              .row = 12,
                              .col = 3,
                              .width = 5,
                              .value = &other,
                              .capacity = 8,
                              .attr = kEntry,
                              .focus_attr = kEntryFocus});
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
        Window w(f.window_stack, f.def());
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

// Moving the cursor into an entry field brings the caret in at the end of
// its text; moving it to the field it already stands in leaves the caret.
TEST(WindowFocus, TheCaretComesInAtTheTextEndAndStaysWhereTheCursorStays) {
    Form f;
    f.name.replace(0, 3, "abc");
    Window w(f.window_stack, f.def());
    const Screen& s = f.window_stack.screen();
    EXPECT_EQ(s.cursor_col, Form::c(3) + 3);
    EXPECT_TRUE(s.cursor_shown);
    f.term.push(K(Key::Home));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    w.moveTo(1);  // already there: the caret stays
    EXPECT_EQ(s.cursor_col, Form::c(3));
    // Left, the field shows its start in its normal colour; back, the caret
    // stands at the end of the text again.
    f.term.push(K(Key::Tab));
    EXPECT_EQ(w.run().completed, 1);
    EXPECT_EQ(s.at(Form::r(2), Form::c(3)).attr, kEntry);
    w.moveTo(1);
    EXPECT_EQ(s.cursor_col, Form::c(3) + 3);
    EXPECT_EQ(s.at(Form::r(2), Form::c(3)).attr, kEntryFocus);
}

TEST(WindowRedisplay, ShowsTheVariables) {
    Form f;
    Window w(f.window_stack, f.def());
    f.other = "XY      ";
    w.redisplayField(5);
    EXPECT_EQ(ScreenText(f.window_stack.screen(), Form::r(12), Form::c(3), 5), "XY   ");
    f.name.replace(0, 4, "NAME");
    w.redisplay();
    EXPECT_EQ(ScreenText(f.window_stack.screen(), Form::r(2), Form::c(3), 10), "NAME      ");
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
        Window w(f.window_stack, f.def());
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

// A click acts on the field under the mouse: the list's entry is highlighted,
// the entry field's caret put there. The wheel moves through the list under
// the mouse without moving the cursor.
TEST(WindowMouse, ClicksAndTheWheelReachTheFieldUnderTheMouse) {
    Form f;
    for (int i = 0; i < 10; ++i) {
        f.records.push_back("rec" + std::to_string(i));
    }
    Window w(f.window_stack, f.def());
    w.moveTo(3);
    f.term.push(Event::ofMouse(MouseAction::Click, Form::r(7), Form::c(4)));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(w.highlighted(3), 2u);
    EXPECT_EQ(f.flag, 1);
    w.moveTo(1);
    for (int i = 0; i < 5; ++i) {
        f.term.push(Event::ofMouse(MouseAction::WheelDown, Form::r(5), Form::c(3)));
    }
    f.term.push(Event::ofMouse(MouseAction::WheelUp, Form::r(5), Form::c(3)));
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(w.highlighted(3), 6u);
    EXPECT_EQ(w.currentField(), 1);
    EXPECT_EQ(f.window_stack.screen().at(Form::r(7), Form::c(3)).attr, kHigh);  // drawn at once
    f.name.replace(0, 5, "hello");
    w.redisplay();
    f.term.push(Event::ofMouse(MouseAction::Click, Form::r(2), Form::c(5)));
    f.term.type("X");
    EXPECT_THROW(w.run(), HeadlessInputExhausted);
    EXPECT_EQ(f.name.substr(0, 7), "heXllo ");
}

// The second press of a double click belongs to the window that took the
// first. When that press closed it (a Continue button) or opened another,
// the second acts on nothing: it neither presses the button that now stands
// under the mouse nor accepts an entry of a list that opened there. Within
// one window it still counts.
TEST(WindowMouse, DoubleClickActsOnlyInTheWindowOfItsFirstPress) {
    HeadlessTerminal term;
    WindowStack window_stack(term);
    platform::Records records = {"one", "two"};
    const auto button_at = [](int row, int col) {
        return WindowAt(row, col, 1, 10)
            .field(Button{.id = 1, .caption = " Continue ", .attr = 0x70, .focus_attr = 0x1F});
    };
    const auto list_at = [&records](int row, int col) {
        return WindowAt(row, col, 2, 10)
            .field(ListBox{.id = 1,
                           .rows = 2,
                           .cols = 10,
                           .records = &records,
                           .attr = 0x17,
                           .highlight_attr = 0x3F});
    };
    const Event first = Event::ofMouse(MouseAction::Click, 5, 6);
    const Event second = Event::ofMouse(MouseAction::DoubleClick, 5, 6);
    {  // a window closed by the first press
        Window below(window_stack, button_at(5, 5));
        {
            Window above(window_stack, button_at(5, 5));
            term.push(first);
            term.push(second);
            EXPECT_EQ(above.run().completed, 1);
        }
        EXPECT_THROW(below.run(), HeadlessInputExhausted);
    }
    {  // a window opened by the first press
        Window below(window_stack, button_at(5, 5));
        term.push(first);
        term.push(second);
        EXPECT_EQ(below.run().completed, 1);
        Window list(window_stack, list_at(5, 5));
        EXPECT_THROW(list.run(), HeadlessInputExhausted);
    }
    {  // the same window: the double click accepts the entry
        Window list(window_stack, list_at(4, 5));
        term.push(first);
        term.push(second);
        const Completion c = list.run();
        EXPECT_EQ(c.completed, 1);
        EXPECT_EQ(list.highlighted(1), 1u);
        EXPECT_TRUE(term.input.empty());
    }
}

TEST(WindowNesting, ClosingGivesEveryCellBack) {
    HeadlessTerminal term;
    WindowStack window_stack(term);
    Screen& s = window_stack.screen();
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
        return WindowAt(row, col, rows, cols)
            .fill(0xB1, 0x1E)
            .field(EntryField{.id = 1,
                              .width = 5,
                              .value = &text,
                              .capacity = 10,
                              .attr = 0x70,
                              .focus_attr = 0x1F});
    };
    {
        Window a(window_stack, def(3, 10, 10, 40));
        const Screen after_a = s;
        EXPECT_EQ(s.at(3, 11).ch, 'T');
        {
            Window b(window_stack, def(8, 30, 15, 60));  // overlaps a, clipped at the edge
            EXPECT_EQ(window_stack.windows().size(), 2u);
            EXPECT_EQ(window_stack.windows()[0], &a);
            EXPECT_EQ(window_stack.windows()[1], &b);
            EXPECT_EQ(s.at(20, 80).ch, 0xB1);
            {
                Window c(window_stack, def(1, 1, 25, 80));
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
    EXPECT_TRUE(window_stack.windows().empty());
}

TEST(WindowNesting, AWindowClosedUnderAnotherGivesItsCellsBackLater) {
    HeadlessTerminal term;
    WindowStack window_stack(term);
    Screen& s = window_stack.screen();
    for (int r = 1; r <= kScreenRows; ++r) {
        for (int c = 1; c <= kScreenCols; ++c) {
            s.at(r, c) = Cell{static_cast<std::uint8_t>(r * 3 + c), static_cast<Attr>(c)};
        }
    }
    const Screen original = s;
    const auto def = [](int row, int col, std::uint8_t ch) {
        return WindowAt(row, col, 6, 20).fill(ch, 0x1E);
    };
    auto a = std::make_unique<Window>(window_stack, def(2, 2, 'A'));
    auto b = std::make_unique<Window>(window_stack, def(5, 10, 'B'));
    a.reset();                                 // the lower one first
    EXPECT_EQ(s.at(2, 2), original.at(2, 2));  // a's own cells are back
    EXPECT_EQ(s.at(6, 12).ch, 'B');            // b still stands over the overlap
    EXPECT_EQ(window_stack.windows().size(), 1u);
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
    Window w(f.window_stack, f.def()
                                 .paint(Paint{2, 1, 2, 30, '#', 0x40})  // under the entry field
                                 .text(Text{2, 1, "ABCDEFGH", 0x50}));  // over the paint, under it
    const Screen& s = f.window_stack.screen();
    EXPECT_EQ(ScreenText(s, Form::r(2), Form::c(1), 14), "AB          ##");
    EXPECT_EQ(s.at(Form::r(2), Form::c(1)).attr, 0x50);
    EXPECT_EQ(s.at(Form::r(2), Form::c(3)).attr, kEntryFocus);
    EXPECT_EQ(s.at(Form::r(2), Form::c(13)).attr, 0x40);
    EXPECT_EQ(ScreenText(s, Form::r(1), Form::c(2), 4), "Form");
    EXPECT_EQ(ScreenText(s, Form::r(10), Form::c(3), 4), " OK ");
    EXPECT_EQ(s.at(Form::r(10), Form::c(3)).attr, kButton);
    w.moveTo(4);
    EXPECT_EQ(s.at(Form::r(10), Form::c(3)).attr, kButtonFocus);
    EXPECT_EQ(s.cursor_row, Form::r(10));
    EXPECT_EQ(s.cursor_col, Form::c(3));
}

// In a message window the keys and the wheel scroll the message, a text
// area of 3 rows above a button, while the cursor stays on the button; the
// area takes no cursor: Tab wraps from the button to itself, and a click on
// the text does nothing.
TEST(MessageWindow, KeysAndTheWheelScrollTheMessageWhereverTheCursorStands) {
    HeadlessTerminal term;
    WindowStack window_stack(term);
    std::vector<std::string> lines = {"l0", "l1", "l2", "l3", "l4", "l5", "l6"};
    Window window(window_stack, WindowAt(1, 1, 5, 10)
                                    .field(TextArea{.id = 1,
                                                    .row = 1,
                                                    .col = 1,
                                                    .rows = 3,
                                                    .cols = 5,
                                                    .lines = &lines,
                                                    .attr = 0x4F,
                                                    .marks = true})
                                    .field(Button{.id = 2, .row = 5, .col = 1, .caption = " OK "})
                                    .message(1));
    struct Step {
        Event event;
        std::string top_row;
    };
    const std::vector<Step> steps = {
        {K(Key::Down), "l1   "},
        {K(Key::PageDown), "l4   "},
        {Event::ofMouse(MouseAction::WheelUp, 5, 9), "l3   "},  // on the button's row
        {K(Key::PageUp), "l0   "},
    };
    for (const Step& s : steps) {
        term.push(s.event);
        EXPECT_THROW(window.run(), HeadlessInputExhausted);
        EXPECT_EQ(ScreenText(window_stack.screen(), 1, 1, 5), s.top_row);
        EXPECT_EQ(window.currentField(), 2);  // the cursor stays on the button
        EXPECT_EQ(window_stack.screen().cursor_row, 5);
    }
    term.push(Event::ofMouse(MouseAction::Click, 2, 2));
    term.push(K(Key::Tab));
    term.push(K(Key::Enter));
    const Completion c = window.run();
    EXPECT_EQ(c.completed, 2);
    EXPECT_EQ(c.current, 2);
}

// Completions and the window's operations name fields by the ids of the
// table, whatever their order: moving a field in the table changes only the
// order in which the cursor visits it.
TEST(WindowIds, CompletionsNameTheFieldsByTheirIdsNotTheirPlaces) {
    HeadlessTerminal term;
    WindowStack window_stack(term);
    std::string text(8, ' ');
    platform::Records records = {"a", "b", "c"};
    Window w(window_stack,
             WindowAt(1, 1, 6, 20)
                 .field(Button{.id = 40, .row = 5, .caption = " OK "})
                 .field(EntryField{.id = 7, .row = 1, .width = 8, .value = &text, .capacity = 8})
                 .field(ListBox{.id = 12, .row = 2, .rows = 3, .cols = 5, .records = &records}));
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
// to act on an id it does not have stops at once, in every build.
TEST(WindowIds, StopsOnAnIdThatIsRepeatedMissingOrUnknown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto open = [](std::vector<Field> fields) {
        HeadlessTerminal term;
        WindowStack window_stack(term);
        WindowAt def(1, 1, 5, 20);
        for (Field& f : fields) {
            def.field(std::move(f));
        }
        Window w(window_stack, def);
    };
    EXPECT_DEATH(open({Button{.id = 1, .caption = "a"}, Button{.id = 1, .row = 2, .caption = "b"}}),
                 "two fields of one id: field id 1");
    EXPECT_DEATH(open({Button{.id = 1, .caption = "a"}, Button{.row = 2, .caption = "b"}}),
                 "a field without an id");
    const auto act_on = [](void (*act)(Window&)) {
        HeadlessTerminal term;
        WindowStack window_stack(term);
        Window w(window_stack, WindowAt(1, 1, 5, 20).field(Button{.id = 7, .caption = "a"}));
        act(w);
    };
    EXPECT_DEATH(act_on([](Window& w) { w.moveTo(8); }), "no field of this id: field id 8");
    EXPECT_DEATH(act_on([](Window& w) { w.highlight(9, 0); }), "field id 9");
    EXPECT_DEATH(act_on([](Window& w) { w.expectFields({7, 10}); }), "field id 10");
    // The ids it has pass.
    act_on([](Window& w) {
        w.expectFields({7});
        w.moveTo(7);
    });
}

}  // namespace
}  // namespace platform
