// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the field kinds share: a field's host in a window whose
// top-left corner stands at screen row 3, column 5, so that a field that
// forgets the window's place draws in the wrong cells; and a key handed to a
// field as the window's loop hands it on: looked up in the key table for the
// field's column, acted on, the field drawn again.

#include <string>

#include "platform/screen/fields/field_host.hpp"
#include "platform/screen/key_bindings.hpp"
#include "platform/screen/tests/headless_terminal.hpp"
#include "platform/screen/window_stack.hpp"
#include "tests/support/screen_text.hpp"

namespace platform::field_test {

struct FieldFixture {
    HeadlessTerminal term;
    WindowStack window_stack{term};
    FieldHost host{window_stack, 3, 5};

    // The screen row and column of a window position.
    static int r(int row) { return 3 + row - 1; }
    static int c(int col) { return 5 + col - 1; }

    const Screen& screen() const { return window_stack.screen(); }
    const Cell& cell(int row, int col) const { return screen().at(r(row), c(col)); }
    // n cells from a window position, as bytes.
    std::string cells(int row, int col, int n) const {
        return test_support::ScreenText(screen(), r(row), c(col), n);
    }

    template <class Control>
    FieldOutcome key(Control& field, const Event& e, KeyMap map = KeyMap::Form) {
        const FieldOutcome outcome = field.act(host, ActionOf(map, field.keyColumn(), e));
        field.draw(host, true);
        return outcome;
    }
    template <class Control>
    FieldOutcome key(Control& field, Key k, KeyMap map = KeyMap::Form) {
        return key(field, Event::ofKey(k), map);
    }
    template <class Control>
    void type(Control& field, std::string_view text) {
        for (const char ch : text) {
            key(field, Event::ofChar(static_cast<std::uint8_t>(ch)));
        }
    }
};

inline std::string Clip(std::string s) {
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

}  // namespace platform::field_test
