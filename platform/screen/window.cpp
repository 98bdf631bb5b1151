// SPDX-License-Identifier: MIT
#include "platform/screen/window.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace platform {

namespace {

// An open window's field: its definition with the state it keeps while the
// window is open, one alternative per field kind. A kind of Field without a
// control here, or a control that lacks an operation the window visits,
// does not compile.
using Control = std::variant<EntryFieldControl, CheckBoxControl, ListBoxControl, ButtonControl,
                             TextAreaControl>;

Control ControlFor(const Field& field) {
    return std::visit([](const auto& def) { return Control(def); }, field);
}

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

struct Window::Impl {
    WindowStack& window_stack;
    WindowDef def;
    FieldHost host;
    std::vector<Control> fields;
    int current = -1;  // index of the field with the cursor; -1 when none
    std::optional<Completion> pending;

    Impl(WindowStack& c, WindowDef d)
        : window_stack(c), def(std::move(d)), host(c, def.row, def.col) {
        fields.reserve(def.fields.size());
        for (const Field& f : def.fields) {
            fields.push_back(ControlFor(f));
        }
    }

    int count() const { return static_cast<int>(fields.size()); }
    Control& at(int index) { return fields[static_cast<std::size_t>(index)]; }
    const Control& at(int index) const { return fields[static_cast<std::size_t>(index)]; }

    FieldId idOf(int index) const {
        return index < 0 ? kNoField : std::visit([](const auto& f) { return f.id(); }, at(index));
    }
    int indexOf(FieldId id) const {
        for (int i = 0; i < count(); ++i) {
            if (idOf(i) == id) {
                return i;
            }
        }
        return -1;
    }
    // The index of a field the caller names; the program stops when the
    // window has none of that id.
    int require(FieldId id) const {
        const int i = indexOf(id);
        CheckId(i >= 0, "no field of this id", id);
        return i;
    }
    bool takesCursor(int index) const {
        return std::visit([](const auto& f) { return f.takesCursor(); }, at(index));
    }
    bool completesWhenLeft(int index) const {
        return index >= 0 &&
               std::visit([](const auto& f) { return f.completesWhenLeft(); }, at(index));
    }

    void checkIds() const;
    void paintFrame();
    void draw(int index);
    void placeCursor();
    void focus(int index);
    int step(int from, int direction, bool wrap) const;
    Completion completion(int completed) const { return {idOf(completed), idOf(current)}; }
    std::optional<Completion> moveFocus(int target, bool completes);

    std::optional<Completion> onKey(const Event& e);
    std::optional<Completion> onMouse(const Event& e);
    std::optional<Completion> byField(int index, FieldOutcome outcome);
    int fieldAt(int row, int col) const;
};

void Window::Impl::checkIds() const {
    for (int i = 0; i < count(); ++i) {
        CheckId(idOf(i) != kNoField, "a field without an id", idOf(i));
        CheckId(indexOf(idOf(i)) == i, "two fields of one id", idOf(i));
    }
    if (def.keys == KeyMap::Message) {
        require(def.message);
    }
}

void Window::Impl::paintFrame() {
    Screen& s = window_stack.screen();
    for (const Paint& p : def.paint) {
        s.fill(host.screenRow(p.row1), host.screenCol(p.col1), host.screenRow(p.row2),
               host.screenCol(p.col2), p.ch, p.attr);
    }
    for (const Text& t : def.texts) {
        s.put(host.screenRow(t.row), host.screenCol(t.col), t.text, t.attr);
    }
}

void Window::Impl::draw(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    const bool focused = index == current;
    std::visit([&](auto& f) { f.draw(host, focused); }, at(index));
    if (focused) {
        placeCursor();
    }
}

void Window::Impl::placeCursor() {
    Screen& s = window_stack.screen();
    const std::optional<Position> p =
        current < 0 ? std::nullopt
                    : std::visit([](const auto& f) { return f.cursor(); }, at(current));
    if (!p) {
        s.cursor_shown = false;
        return;
    }
    s.cursor_row = host.screenRow(p->row);
    s.cursor_col = host.screenCol(p->col);
    s.cursor_shown = s.contains(s.cursor_row, s.cursor_col);
}

void Window::Impl::focus(int index) {
    const int old = current;
    if (index == old) {
        placeCursor();  // nothing to redraw
        return;
    }
    current = index;
    if (index >= 0) {
        std::visit([](auto& f) { f.entered(); }, at(index));
    }
    draw(old);
    draw(index);
}

// The next field that takes the cursor in a direction; `from` itself when
// there is none (before the first or past the last, unless wrapping).
int Window::Impl::step(int from, int direction, bool wrap) const {
    const int n = count();
    for (int k = 1; k <= n; ++k) {
        int i = from + direction * k;
        if (wrap) {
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

std::optional<Completion> Window::Impl::moveFocus(int target, bool completes) {
    const int left = current;
    focus(target);
    if (completes) {
        return completion(left);
    }
    return std::nullopt;
}

std::optional<Completion> Window::Impl::byField(int index, FieldOutcome outcome) {
    draw(index);
    if (outcome == FieldOutcome::Completed) {
        return completion(index);
    }
    return std::nullopt;
}

std::optional<Completion> Window::Impl::onKey(const Event& e) {
    using Kind = Action::Kind;
    const KeyColumn column =
        current < 0 ? KeyColumn::NoField
                    : std::visit([](const auto& f) { return f.keyColumn(); }, at(current));
    const Action action = ActionOf(def.keys, column, e);
    switch (action.kind) {
        case Kind::None:
        case Kind::EndProgram:  // the terminal's: it never reaches a window
            return std::nullopt;
        case Kind::Beep:
            window_stack.beep();
            return std::nullopt;
        case Kind::Close:
            return Completion{kNoField, idOf(current)};
        default:
            break;
    }
    const int target = action.on_message ? indexOf(def.message) : current;
    if (target < 0) {
        return std::nullopt;
    }
    const bool leaving = completesWhenLeft(current);
    switch (action.kind) {
        case Kind::NextField:
            return moveFocus(step(current, 1, true), leaving);
        case Kind::PreviousField:
            return moveFocus(step(current, -1, true), leaving);
        case Kind::FieldBelow:
        case Kind::FieldAbove: {
            const int next = step(current, action.kind == Kind::FieldBelow ? 1 : -1, false);
            if (next == current) {
                // Nowhere to go: a field that completes when left completes
                // in place, which its owner may ignore.
                return leaving ? std::optional<Completion>(completion(current)) : std::nullopt;
            }
            return moveFocus(next, leaving);
        }
        default:
            // The field's own action: it alone knows what the action means
            // for it.
            return byField(target,
                           std::visit([&](auto& f) { return f.act(host, action); }, at(target)));
    }
}

int Window::Impl::fieldAt(int row, int col) const {
    const Position p{row - def.row + 1, col - def.col + 1};
    for (int i = 0; i < count(); ++i) {
        if (std::visit([](const auto& f) { return f.area(); }, at(i)).contains(p)) {
            return i;
        }
    }
    return -1;
}

std::optional<Completion> Window::Impl::onMouse(const Event& e) {
    const bool wheel = e.mouse == MouseAction::WheelUp || e.mouse == MouseAction::WheelDown;
    if (def.keys == KeyMap::Notice) {
        return wheel ? std::nullopt
                     : std::optional<Completion>(Completion{kNoField, idOf(current)});
    }
    // A message window's wheel scrolls its text wherever the mouse is.
    const int target =
        wheel && def.keys == KeyMap::Message ? indexOf(def.message) : fieldAt(e.row, e.col);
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
    if (target != current && takesCursor(target)) {
        left = moveFocus(target, completesWhenLeft(current));
    }
    const Position at{e.row - def.row + 1, e.col - def.col + 1};
    const std::optional<Completion> acted = byField(
        target, std::visit([&](auto& f) { return f.click(host, at, e.mouse); }, this->at(target)));
    if (left && acted) {
        pending = acted;
        return left;
    }
    return left ? left : acted;
}

Window::Window(WindowStack& window_stack, WindowDef def)
    : impl_(std::make_unique<Impl>(window_stack, std::move(def))) {
    impl_->checkIds();
    impl_->current = impl_->step(-1, 1, false);
    if (impl_->current >= 0) {
        std::visit([](auto& f) { f.entered(); }, impl_->at(impl_->current));
    }
    const WindowDef& d = impl_->def;
    window_stack.push(this, d.row, d.col, d.row + d.rows - 1, d.col + d.cols - 1);
    impl_->paintFrame();
    redisplay();
    impl_->placeCursor();
}

Window::~Window() {
    impl_->window_stack.pop(this);
}

Completion Window::run() {
    if (impl_->pending) {
        const Completion c = *impl_->pending;
        impl_->pending.reset();
        return c;
    }
    redisplay();
    for (;;) {
        impl_->placeCursor();
        const Event e = impl_->window_stack.waitEvent();
        std::optional<Completion> c =
            e.type == Event::Type::Mouse ? impl_->onMouse(e) : impl_->onKey(e);
        if (c) {
            impl_->placeCursor();
            return *c;
        }
    }
}

void Window::redisplay() {
    for (int i = 0; i < impl_->count(); ++i) {
        impl_->draw(i);
    }
}

void Window::redisplayField(FieldId field) {
    impl_->draw(impl_->require(field));
}

void Window::moveTo(FieldId field) {
    const int i = impl_->require(field);
    if (impl_->takesCursor(i)) {
        impl_->focus(i);
    }
}

FieldId Window::currentField() const {
    return impl_->idOf(impl_->current);
}

void Window::highlight(FieldId field, std::size_t entry) {
    const int i = impl_->require(field);
    std::visit([entry](auto& f) { f.select(entry); }, impl_->at(i));
    impl_->draw(i);
}

std::size_t Window::highlighted(FieldId field) const {
    return std::visit([](auto& f) { return f.selected(); }, impl_->at(impl_->require(field)));
}

void Window::expectFields(std::initializer_list<FieldId> ids) const {
    for (const FieldId id : ids) {
        impl_->require(id);
    }
}

const WindowDef& Window::definition() const {
    return impl_->def;
}

WindowStack& Window::windowStack() {
    return impl_->window_stack;
}

}  // namespace platform
