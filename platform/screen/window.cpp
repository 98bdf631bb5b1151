// SPDX-License-Identifier: MIT
#include "platform/screen/window.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// A window given an id twice or asked about one it does not have is a
// programming error: stop at once, naming it, in every build, so that the
// tests of any build catch it. The ids are few and the checks cheap.
void CheckId(bool ok, const char* what, FieldId id) {
    if (!ok) {
        std::fprintf(stderr, "window: %s: field id %d\n", what, id);
        std::abort();
    }
}

}  // namespace

// A negative index, such as current_ when no field holds the cursor, gives kNoField, which is how
// completion() can report "no current field". An index past the last field is not checked.
FieldId Window::idOf(int index) const {
    return index < 0 ? kNoField : std::visit([](const auto& f) { return f.id(); }, at(index));
}

// Searches in field order and returns the first match, which checkIds() relies on to find
// duplicates; -1 when no field has the id.
int Window::indexOf(FieldId id) const {
    for (int i = 0; i < count(); ++i) {
        if (idOf(i) == id) {
            return i;
        }
    }
    return -1;
}

int Window::require(FieldId id) const {
    const int i = indexOf(id);
    CheckId(i >= 0, "no field of this id", id);
    return i;
}

bool Window::takesCursor(int index) const {
    return std::visit([](const auto& f) { return f.takesCursor(); }, at(index));
}

// Accepts -1, so callers can pass current_ unchecked; takesCursor() needs a valid index.
bool Window::completesWhenLeft(int index) const {
    return index >= 0 && std::visit([](const auto& f) { return f.completesWhenLeft(); }, at(index));
}

void Window::checkIds() const {
    for (int i = 0; i < count(); ++i) {
        CheckId(idOf(i) != kNoField, "a field without an id", idOf(i));
        // With ids 5, 7, 5 the check at index 2 finds 5 first at index 0, and 0 != 2 stops the
        // program.
        CheckId(indexOf(idOf(i)) == i, "two fields of one id", idOf(i));
    }
    // onKey() and onMouse() look this field up by id on each scroll, and the fields stay the same
    // after construction, so one check here is enough.
    if (def_.keys == KeyMap::Message) {
        require(def_.message);
    }
}

// Areas go first and texts after them, so a text lies on top of the area it stands in; a later
// entry overwrites an earlier one.
void Window::paintFrame() {
    Screen& s = window_stack_.screen();
    for (const Paint& p : def_.paint) {
        s.fill(host_.screenRow(p.row1), host_.screenCol(p.col1), host_.screenRow(p.row2),
               host_.screenCol(p.col2), p.ch, p.attr);
    }
    for (const Text& t : def_.texts) {
        s.put(host_.screenRow(t.row), host_.screenCol(t.col), t.text, t.attr);
    }
}

void Window::draw(int index) {
    // focus() passes the old index, which may be -1.
    if (index < 0 || index >= count()) {
        return;
    }
    const bool focused = index == current_;
    std::visit([&](auto& f) { f.draw(host_, focused); }, at(index));
    if (focused) {
        placeCursor();
    }
}

// Only records the position in the Screen. The cursor is hidden when no field is current, when the
// field gives no position, or when the position falls outside the screen.
void Window::placeCursor() {
    Screen& s = window_stack_.screen();
    const std::optional<Position> p =
        current_ < 0 ? std::nullopt
                     : std::visit([](const auto& f) { return f.cursor(); }, at(current_));
    if (!p) {
        s.cursor_shown = false;
        return;
    }
    s.cursor_row = host_.screenRow(p->row);
    s.cursor_col = host_.screenCol(p->col);
    s.cursor_shown = s.contains(s.cursor_row, s.cursor_col);
}

void Window::focus(int index) {
    const int old = current_;
    if (index == old) {
        placeCursor();  // nothing to redraw
        return;
    }
    // Must change before the two draws below: draw() compares against current_, so the old field
    // is drawn without focus and the new one with it.
    current_ = index;
    if (index >= 0) {
        std::visit([](auto& f) { f.entered(); }, at(index));
    }
    draw(old);
    draw(index);
}

// The next field that takes the cursor in a direction; `from` itself when
// there is none (before the first or past the last, unless wrapping).
int Window::step(int from, int direction, bool wrap) const {
    const int n = count();
    for (int k = 1; k <= n; ++k) {
        int i = from + direction * k;
        if (wrap) {
            // Keeps the index in 0..n-1 in both directions: with three fields, 3 becomes 0, and -1
            // becomes (-1 + 3) % 3 = 2.
            i = ((i % n) + n) % n;
        } else if (i < 0 || i >= n) {
            break;
        }
        if (takesCursor(i)) {
            return i;
        }
    }
    return from;
}

std::optional<Completion> Window::moveFocus(int target, bool completes) {
    // Kept before focus() changes current_, so the completion names the field that was left along
    // with the one that now has the cursor.
    const int left = current_;
    focus(target);
    if (completes) {
        return completion(left);
    }
    return std::nullopt;
}

std::optional<Completion> Window::byField(int index, FieldOutcome outcome) {
    draw(index);
    if (outcome == FieldOutcome::Completed) {
        return completion(index);
    }
    return std::nullopt;
}

std::optional<Completion> Window::onKey(const Event& e) {
    using Kind = Action::Kind;
    // The same key can mean different things in different kinds of field, so the current field
    // chooses the column that ActionOf() looks in.
    const KeyColumn column =
        current_ < 0 ? KeyColumn::NoField
                     : std::visit([](const auto& f) { return f.keyColumn(); }, at(current_));
    const Action action = ActionOf(def_.keys, column, e);
    switch (action.kind) {
        case Kind::None:
        case Kind::EndProgram:  // the terminal's: it never reaches a window
            return std::nullopt;
        case Kind::Beep:
            window_stack_.beep();
            return std::nullopt;
        case Kind::Close:
            return Completion{kNoField, idOf(current_)};
        default:
            break;
    }
    // A scrolling key of a message window acts on the message field even while the cursor stands
    // in another one.
    const int target = action.on_message ? indexOf(def_.message) : current_;
    if (target < 0) {
        return std::nullopt;
    }
    const bool leaving = completesWhenLeft(current_);
    switch (action.kind) {
        case Kind::NextField:
            return moveFocus(step(current_, 1, true), leaving);
        case Kind::PreviousField:
            return moveFocus(step(current_, -1, true), leaving);
        case Kind::FieldBelow:
        case Kind::FieldAbove: {
            // Does not wrap, unlike NextField and PreviousField: at either end step() returns
            // current_ itself.
            const int next = step(current_, action.kind == Kind::FieldBelow ? 1 : -1, false);
            if (next == current_) {
                // Nowhere to go: a field that completes when left completes
                // in place, which its owner may ignore.
                return leaving ? std::optional<Completion>(completion(current_)) : std::nullopt;
            }
            return moveFocus(next, leaving);
        }
        default:
            // The field's own action: it alone knows what the action means
            // for it.
            return byField(target,
                           std::visit([&](auto& f) { return f.act(host_, action); }, at(target)));
    }
}

int Window::fieldAt(int row, int col) const {
    // From screen to window positions, both counted from 1: in a window whose top row is 5, a
    // click on row 5 is row 1.
    const Position p{row - def_.row + 1, col - def_.col + 1};
    for (int i = 0; i < count(); ++i) {
        if (std::visit([](const auto& f) { return f.area(); }, at(i)).contains(p)) {
            return i;
        }
    }
    return -1;
}

std::optional<Completion> Window::onMouse(const Event& e) {
    const bool wheel = e.mouse == MouseAction::WheelUp || e.mouse == MouseAction::WheelDown;
    // A click anywhere on the screen closes a notice; the wheel does nothing.
    if (def_.keys == KeyMap::Notice) {
        return wheel ? std::nullopt
                     : std::optional<Completion>(Completion{kNoField, idOf(current_)});
    }
    // A message window's wheel scrolls its text wherever the mouse is.
    const int target =
        wheel && def_.keys == KeyMap::Message ? indexOf(def_.message) : fieldAt(e.row, e.col);
    if (target < 0) {
        return std::nullopt;
    }
    if (wheel) {
        std::visit([&](auto& f) { f.wheel(e.mouse == MouseAction::WheelUp ? -1 : 1); }, at(target));
        draw(target);
        return std::nullopt;
    }

    // A click first moves the cursor, completing the field it leaves as Tab
    // would; then it acts on the field clicked. When both complete, the
    // second waits for the next run().
    std::optional<Completion> left;
    if (target != current_ && takesCursor(target)) {
        left = moveFocus(target, completesWhenLeft(current_));
    }
    const Position at{e.row - def_.row + 1, e.col - def_.col + 1};
    const std::optional<Completion> acted = byField(
        target, std::visit([&](auto& f) { return f.click(host_, at, e.mouse); }, this->at(target)));
    if (left && acted) {
        // If the cursor leaves field 3 for a click on field 8 and both complete, this run()
        // returns {3, 8} and the next one {8, 8}.
        pending_ = acted;
        return left;
    }
    return left ? left : acted;
}

Window::Window(WindowStack& window_stack, WindowDef def)
    : window_stack_(window_stack), def_(std::move(def)), host_(window_stack, def_.row, def_.col) {
    fields_.reserve(def_.fields.size());
    for (const Field& f : def_.fields) {
        fields_.push_back(std::visit([](const auto& d) { return Control(d); }, f));
    }
    // Comes before push() and painting, so a bad definition stops the program with the screen
    // still untouched.
    checkIds();
    // Starting from -1, the first index tried is 0; the result stays -1 when no field takes the
    // cursor.
    current_ = step(-1, 1, false);
    if (current_ >= 0) {
        // Done directly rather than through focus(), which would draw the field before push() has
        // saved the cells beneath it.
        std::visit([](auto& f) { f.entered(); }, at(current_));
    }
    // Must precede painting, or the saved cells would be the window's own. The last row is
    // inclusive: row 5 with 4 rows ends at 8.
    window_stack_.push(this, def_.row, def_.col, def_.row + def_.rows - 1,
                       def_.col + def_.cols - 1);
    paintFrame();
    redisplay();
    // With no current field, draw() never places the cursor, so this call is what hides it.
    placeCursor();
}

Window::~Window() {
    // The stack knows the window by the address given to push(), so the object must stay where it
    // is while open.
    window_stack_.pop(this);
}

Completion Window::run() {
    // Delivers the second completion of a click without waiting for input, and clears it so that
    // it is reported once.
    if (pending_) {
        const Completion c = *pending_;
        pending_.reset();
        return c;
    }
    // The caller may have changed the fields' variables since the last run().
    redisplay();
    for (;;) {
        placeCursor();
        const Event e = window_stack_.waitEvent();
        std::optional<Completion> c = e.type == Event::Type::Mouse ? onMouse(e) : onKey(e);
        if (c) {
            placeCursor();
            return *c;
        }
    }
}

void Window::redisplay() {
    for (int i = 0; i < count(); ++i) {
        draw(i);
    }
}

void Window::redisplayField(FieldId field) {
    draw(require(field));
}

// Reports no completion for the field left, unlike a key or a click. A field that does not take
// the cursor leaves it where it was; an unknown id stops the program.
void Window::moveTo(FieldId field) {
    const int i = require(field);
    if (takesCursor(i)) {
        focus(i);
    }
}

FieldId Window::currentField() const {
    return idOf(current_);
}

void Window::highlight(FieldId field, std::size_t entry) {
    const int i = require(field);
    std::visit([entry](auto& f) { f.select(entry); }, at(i));
    draw(i);
}

std::size_t Window::highlighted(FieldId field) {
    // Nothing is redrawn here, so a highlight that this call moves back shows only at the field's
    // next draw.
    return std::visit([](auto& f) { return f.selected(); }, at(require(field)));
}

void Window::expectFields(std::initializer_list<FieldId> ids) const {
    for (const FieldId id : ids) {
        require(id);
    }
}

const WindowDef& Window::definition() const {
    return def_;
}

WindowStack& Window::windowStack() {
    return window_stack_;
}

}  // namespace platform
