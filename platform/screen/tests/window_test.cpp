// Component tests of the window service on the headless terminal.

#include <gtest/gtest.h>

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
                         {EntryField{2, 3, 10, &name, 16, kEntry, kEntryFocus},
                          CheckBox{3, 3, &flag, "Flag", 0x17, 0x1F},
                          ListBox{5, 3, 4, 12, &records, kList, kHigh},
                          Button{10, 3, " OK |", kButton, kButtonFocus},
                          EntryField{12, 3, 5, &other, 8, kEntry, kEntryFocus}}};
    }
    // Screen position of a window position.
    static int R(int r) { return 3 + r - 1; }
    static int C(int c) { return 5 + c - 1; }
};

// What one event does in a field: the completion it reports (or none) and
// where the cursor stands after it.
struct KeyCase {
    int from;
    Event event;
    std::optional<Completion> completes;
    int cursorAfter;
};

Event K(Key k) {
    return Event::Press(k);
}
Event Space() {
    return Event::Char(' ');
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
        {2, Event::Char('x'), std::nullopt, 2},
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
        EXPECT_EQ(w.currentField(), kc.cursorAfter);
        EXPECT_EQ(f.term.beeps, kc.event.key == Key::F1 ? 1 : 0);
    }
}

TEST(WindowKeys, SpaceTogglesTheCheckBoxAndItsMark) {
    Form f;
    Window w(f.console, f.def());
    w.moveTo(2);
    const auto mark = [&] {
        return std::string(f.console.screen().rowBytes(Form::R(3)).substr(Form::C(3) - 1, 8));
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
    EXPECT_EQ(f.console.screen().cursorRow, Form::R(3));
    EXPECT_EQ(f.console.screen().cursorCol, Form::C(4));
}

}  // namespace
}  // namespace platform
