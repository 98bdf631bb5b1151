// SPDX-License-Identifier: MIT
// The entry field on its own: editing, the columns it shows as it scrolls,
// where the caret comes in, and clicks.

#include "platform/screen/fields/entry_field.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/name_limit.hpp"
#include "platform/screen/fields/tests/field_fixture.hpp"

namespace platform::field_test {
namespace {

constexpr Attr kEntry = 0x70, kEntryFocus = 0x1F;

// 10 columns at row 2, column 3 of a 20-byte variable, of which 16 may be
// typed.
struct Entry : FieldFixture {
    std::string name = std::string(20, ' ');
    EntryFieldControl field{EntryField{.id = 1,
                                       .row = 2,
                                       .col = 3,
                                       .width = 10,
                                       .value = &name,
                                       .capacity = 16,
                                       .attr = kEntry,
                                       .focus_attr = kEntryFocus}};
    // The caret's column, counted from the field's first.
    int caret() const { return field.cursor()->col - 3; }
};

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
    const auto k = [](Key key) { return std::vector<Event>{Event::ofKey(key)}; };
    const std::vector<Event> home = k(Key::Home), end = k(Key::End), left = k(Key::Left),
                             right = k(Key::Right), bs = k(Key::Backspace), del = k(Key::Delete),
                             ins = k(Key::Insert);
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
        Entry f;
        for (const Event& e : c.keys) {
            EXPECT_EQ(f.key(f.field, e), FieldOutcome::None);  // editing completes nothing
        }
        EXPECT_EQ(f.name.size(), 20u);  // the variable keeps its length
        EXPECT_EQ(Clip(f.name), c.value);
        EXPECT_EQ(f.name.substr(16), "    ");  // nothing typed past the capacity
        EXPECT_EQ(f.field.cursor()->row, 2);
        EXPECT_EQ(f.caret(), c.caret);
        EXPECT_EQ(f.term.beeps, c.beeps);
    }
}

// The name fields' limit, from both sides: a 65-byte variable of which 64
// characters may be typed, as the form's are. Just below, at and just above
// the limit, typing in insert and in overwrite mode; the 65th byte stays
// blank whatever is typed.
TEST(EntryField, HoldsUpToItsCapacityAndNotOneMore) {
    constexpr std::size_t kCapacity = kMaxNameLength;
    const auto text = [](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += static_cast<char>('a' + i % 26);
        return s;
    };
    const std::vector<Event> home{Event::ofKey(Key::Home)}, ins{Event::ofKey(Key::Insert)};
    struct LimitCase {
        std::string name;
        std::vector<Event> keys;
        std::string value;  // clipped
        int beeps;
    };
    const std::vector<LimitCase> cases = {
        {"typing one below", Typed(text(63)), text(63), 0},
        {"typing up to it", Typed(text(64)), text(64), 0},
        {"typing one past it", Typed(text(65)), text(64), 1},
        {"inserting into one below", Cat({Typed(text(63)), home, Typed("Z")}), "Z" + text(63), 0},
        {"inserting into a full field", Cat({Typed(text(64)), home, Typed("Z")}), text(64), 1},
        {"overwriting up to it", Cat({Typed(text(63)), ins, Typed("Z")}), text(63) + "Z", 0},
        {"overwriting past it", Cat({Typed(text(64)), ins, Typed("Z")}), text(64), 1},
        {"overwriting a full field from its start", Cat({Typed(text(64)), home, ins, Typed("Z")}),
         "Z" + text(64).substr(1), 0},
        {"overwriting over the whole field and on",
         Cat({Typed(text(10)), home, ins, Typed(std::string(65, 'Y'))}), std::string(64, 'Y'), 1},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        FieldFixture f;
        std::string value(kCapacity + 1, ' ');
        EntryFieldControl field(EntryField{.id = 1,
                                           .row = 1,
                                           .col = 1,
                                           .width = 25,
                                           .value = &value,
                                           .capacity = kCapacity,
                                           .attr = kEntry,
                                           .focus_attr = kEntryFocus});
        for (const Event& e : c.keys)
            f.key(field, e);
        EXPECT_EQ(value.size(), kCapacity + 1);
        EXPECT_EQ(value[kCapacity], ' ');
        EXPECT_EQ(Clip(value), c.value);
        EXPECT_EQ(f.term.beeps, c.beeps);
    }
}

TEST(EntryField, ScrollsWithinTheColumnsShown) {
    Entry f;
    f.field.draw(f.host, true);
    f.type(f.field, "abcdefghijklmn");
    EXPECT_EQ(f.cells(2, 3, 10), "fghijklmn ");
    EXPECT_EQ(f.caret(), 9);
    EXPECT_EQ(f.cell(2, 3).attr, kEntryFocus);
    EXPECT_EQ(f.cell(2, 3 + 10), Cell{});  // nothing past the field
    f.key(f.field, Key::Home);
    EXPECT_EQ(f.cells(2, 3, 10), "abcdefghij");
    EXPECT_EQ(f.caret(), 0);
    f.key(f.field, Key::End);
    f.key(f.field, Key::Left);
    f.key(f.field, Key::Left);
    EXPECT_EQ(f.cells(2, 3, 10), "fghijklmn ");  // the view holds
    EXPECT_EQ(f.caret(), 7);
    // Drawn unfocused, the field shows its start again in its normal colour.
    f.field.draw(f.host, false);
    EXPECT_EQ(f.cells(2, 3, 10), "abcdefghij");
    EXPECT_EQ(f.cell(2, 3).attr, kEntry);
    // Entered again, the caret stands at the end of the text.
    f.field.entered();
    f.field.draw(f.host, true);
    EXPECT_EQ(f.caret(), 9);
    EXPECT_EQ(f.cells(2, 3, 10), "fghijklmn ");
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
        FieldFixture f;
        std::string value(fc.length, ' ');
        EntryFieldControl field(EntryField{.id = 1,
                                           .width = fc.width,
                                           .value = &value,
                                           .capacity = fc.capacity,
                                           .attr = 0x1F,
                                           .focus_attr = 0x1E});
        std::string typed;
        for (std::size_t i = 0; i < fc.capacity + 1; ++i) {
            typed += static_cast<char>('A' + i % 26);
        }
        f.type(field, typed);
        EXPECT_EQ(f.term.beeps, 1);  // the one past the capacity
        const std::string kept = typed.substr(0, fc.capacity);
        EXPECT_EQ(value.substr(0, fc.capacity), kept);
        EXPECT_EQ(f.cells(1, 1, fc.width), kept.substr(fc.capacity - fc.width));
        EXPECT_EQ(field.cursor()->col, fc.width);
        // Backspace takes the last character; the view stays.
        f.key(field, Key::Backspace);
        EXPECT_EQ(f.cells(1, 1, fc.width), kept.substr(fc.capacity - fc.width, fc.width - 1) + " ");
        EXPECT_EQ(field.cursor()->col, fc.width);
    }
}

TEST(EntryField, CaretComesInAtTheTextEnd) {
    Entry f;
    f.name.replace(0, 3, "abc");
    f.field.entered();
    f.field.draw(f.host, true);
    EXPECT_EQ(f.caret(), 3);
}

// A click puts the caret under the mouse, or at the end of the text when it
// falls past it; it completes nothing.
TEST(EntryField, ClickPutsTheCaretUnderTheMouseOrAtTheTextEnd) {
    struct ClickCase {
        int col;  // of the click, in the window
        std::string after_typing_x;
    };
    for (const ClickCase& cc : {ClickCase{5, "heXllo"}, ClickCase{11, "helloX"}}) {
        SCOPED_TRACE(cc.col);
        Entry f;
        f.name.replace(0, 5, "hello");
        EXPECT_EQ(f.field.click(f.host, Position{2, cc.col}, MouseAction::Click),
                  FieldOutcome::None);
        f.type(f.field, "X");
        EXPECT_EQ(Clip(f.name), cc.after_typing_x);
    }
}

}  // namespace
}  // namespace platform::field_test
