#include "platform/screen/window.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

namespace platform {

namespace {

constexpr std::uint8_t kCheckMark = 0xFB;

// The lines of a button caption: "|" ends a line and is not shown; a caption
// that ends in "|" has no empty line after it.
std::vector<std::string_view> CaptionLines(std::string_view caption) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < caption.size()) {
        const std::size_t bar = caption.find('|', start);
        if (bar == std::string_view::npos) {
            lines.push_back(caption.substr(start));
            break;
        }
        lines.push_back(caption.substr(start, bar - start));
        start = bar + 1;
    }
    if (lines.empty()) {
        lines.emplace_back();
    }
    return lines;
}

int ButtonWidth(const Button& b) {
    if (b.width > 0) {
        return b.width;
    }
    std::size_t w = 0;
    for (auto line : CaptionLines(b.caption)) {
        w = std::max(w, line.size());
    }
    return static_cast<int>(w);
}

// Where an entry field may be edited: the first `capacity` bytes of its
// variable, never more than the variable holds.
std::size_t EntryLimit(const EntryField& e) {
    return e.value ? std::min(e.capacity, e.value->size()) : 0;
}

// Length of the entry's text within its limit, trailing blanks not counted.
std::size_t EntryTextLength(const EntryField& e) {
    std::size_t n = EntryLimit(e);
    while (n > 0 && (*e.value)[n - 1] == ' ') {
        --n;
    }
    return n;
}

}  // namespace

// Per-field state that the definition does not hold.
struct FieldState {
    // entry field
    std::size_t caret = 0;
    std::size_t scroll = 0;
    // list box
    std::size_t current = 0;
    std::size_t top = 0;
};

struct Window::Impl {
    Console& console;
    WindowDef def;
    std::vector<Cell> saved;  // the cells under the window, row by row
    int savedRow1 = 1, savedCol1 = 1, savedRow2 = 0, savedCol2 = 0;
    int savedCursorRow = 1, savedCursorCol = 1;
    bool savedCursorVisible = false;
    std::vector<FieldState> state;
    int current = 0;  // index of the field with the cursor; -1 when none
    bool overwrite = false;
    std::optional<Completion> pending;

    Impl(Console& c, WindowDef d) : console(c), def(std::move(d)) {}

    Screen& screen() { return console.screen(); }
    int fieldCount() const { return static_cast<int>(def.fields.size()); }
    int absRow(int r) const { return def.row + r - 1; }
    int absCol(int c) const { return def.col + c - 1; }

    void save();
    void restore(const std::vector<Impl*>& above);
    bool covers(int row, int col) const;
    Cell& savedAt(int row, int col);
    void paintFrame();
    void draw(int index);
    void drawEntry(const EntryField& e, FieldState& s, bool focused);
    void drawCheck(const CheckBox& c, bool focused);
    void drawList(const ListBox& l, FieldState& s);
    void drawButton(const Button& b, bool focused);
    void placeCursor();

    void focus(int index);
    void clampList(const ListBox& l, FieldState& s);
    void setListCurrent(int index, std::size_t entry);
    void moveListBy(int index, long delta);
    void pageList(int index, int direction);

    bool isLeavingCompletion(int index) const {
        return std::holds_alternative<EntryField>(def.fields[static_cast<std::size_t>(index)]) ||
               std::holds_alternative<ListBox>(def.fields[static_cast<std::size_t>(index)]);
    }
    Completion completion(int completed) const { return Completion{completed + 1, current + 1}; }

    std::optional<Completion> onKey(const Event& e);
    std::optional<Completion> onMouse(const Event& e);
    std::optional<Completion> onEntryKey(EntryField& f, FieldState& s, const Event& e);
    std::optional<Completion> moveFocus(int target, bool completes);
    void stepFocus(Key key);
    int fieldAt(int row, int col) const;
};

void Window::Impl::save() {
    savedRow1 = std::max(def.row, 1);
    savedCol1 = std::max(def.col, 1);
    savedRow2 = std::min(def.row + def.rows - 1, kScreenRows);
    savedCol2 = std::min(def.col + def.cols - 1, kScreenCols);
    saved.clear();
    for (int r = savedRow1; r <= savedRow2; ++r) {
        for (int c = savedCol1; c <= savedCol2; ++c) {
            saved.push_back(screen().at(r, c));
        }
    }
    savedCursorRow = screen().cursorRow;
    savedCursorCol = screen().cursorCol;
    savedCursorVisible = screen().cursorVisible;
}

bool Window::Impl::covers(int row, int col) const {
    return row >= savedRow1 && row <= savedRow2 && col >= savedCol1 && col <= savedCol2;
}

Cell& Window::Impl::savedAt(int row, int col) {
    return saved[static_cast<std::size_t>((row - savedRow1) * (savedCol2 - savedCol1 + 1) +
                                          (col - savedCol1))];
}

// Gives back the cells under the window. A window closed while later ones
// are still open over it hands each covered cell to the lowest of them that
// covers it, whose saved copy then holds what lies beneath.
void Window::Impl::restore(const std::vector<Impl*>& above) {
    for (int r = savedRow1; r <= savedRow2; ++r) {
        for (int c = savedCol1; c <= savedCol2; ++c) {
            Impl* lowest = nullptr;
            for (Impl* w : above) {
                if (w->covers(r, c)) {
                    lowest = w;
                    break;
                }
            }
            (lowest ? lowest->savedAt(r, c) : screen().at(r, c)) = savedAt(r, c);
        }
    }
    if (above.empty()) {
        screen().cursorRow = savedCursorRow;
        screen().cursorCol = savedCursorCol;
        screen().cursorVisible = savedCursorVisible;
    } else {
        above.front()->savedCursorRow = savedCursorRow;
        above.front()->savedCursorCol = savedCursorCol;
        above.front()->savedCursorVisible = savedCursorVisible;
    }
}

void Window::Impl::paintFrame() {
    for (const Paint& p : def.paint) {
        screen().fill(absRow(p.row1), absCol(p.col1), absRow(p.row2), absCol(p.col2), p.ch, p.attr);
    }
    for (const Text& t : def.texts) {
        screen().put(absRow(t.row), absCol(t.col), t.text, t.attr);
    }
}

void Window::Impl::drawEntry(const EntryField& e, FieldState& s, bool focused) {
    const Attr attr = focused ? e.focusAttr : e.attr;
    const std::size_t width = static_cast<std::size_t>(std::max(e.width, 0));
    const std::size_t limit = EntryLimit(e);
    s.caret = std::min(s.caret, limit);
    if (!focused) {
        s.scroll = 0;
    } else if (width > 0) {
        if (s.caret < s.scroll) {
            s.scroll = s.caret;
        } else if (s.caret >= s.scroll + width) {
            s.scroll = s.caret - width + 1;
        }
        // Past the capacity nothing can be typed, so a full field keeps its
        // last characters in every column and the caret on the last one.
        s.scroll = std::min(s.scroll, limit > width ? limit - width : 0);
    }
    for (std::size_t i = 0; i < width; ++i) {
        const std::size_t idx = s.scroll + i;
        const char ch = (e.value && idx < e.value->size()) ? (*e.value)[idx] : ' ';
        const int c = absCol(e.col) + static_cast<int>(i);
        if (screen().contains(absRow(e.row), c)) {
            screen().at(absRow(e.row), c) = Cell{static_cast<std::uint8_t>(ch), attr};
        }
    }
}

void Window::Impl::drawCheck(const CheckBox& c, bool focused) {
    const Attr attr = focused ? c.focusAttr : c.attr;
    std::string mark = "[ ] ";
    if (c.value && *c.value != 0) {
        mark[1] = static_cast<char>(kCheckMark);
    }
    screen().put(absRow(c.row), absCol(c.col), mark, attr);
    screen().put(absRow(c.row), absCol(c.col) + 4, c.label, attr);
}

void Window::Impl::clampList(const ListBox& l, FieldState& s) {
    const std::size_t size = l.records ? l.records->size() : 0;
    const std::size_t rows = static_cast<std::size_t>(std::max(l.rows, 1));
    if (size == 0) {
        s.current = 0;
        s.top = 0;
        return;
    }
    s.current = std::min(s.current, size - 1);
    const std::size_t maxTop = size > rows ? size - rows : 0;
    s.top = std::min(s.top, maxTop);
    if (s.current < s.top) {
        s.top = s.current;
    } else if (s.current >= s.top + rows) {
        s.top = s.current - rows + 1;
    }
}

void Window::Impl::drawList(const ListBox& l, FieldState& s) {
    clampList(l, s);
    const std::size_t size = l.records ? l.records->size() : 0;
    const std::size_t cols = static_cast<std::size_t>(std::max(l.cols, 0));
    for (int r = 0; r < l.rows; ++r) {
        const std::size_t idx = s.top + static_cast<std::size_t>(r);
        const int row = absRow(l.row + r);
        if (row < 1 || row > kScreenRows) {
            continue;
        }
        std::string_view text;
        Attr attr = l.attr;
        if (idx < size) {
            text = (*l.records)[idx];
            if (idx == s.current) {
                attr = l.highlightAttr;
            }
        }
        // The row's visible columns, written in one pass.
        const int first = std::max(absCol(l.col), 1);
        const int last = std::min(absCol(l.col) + static_cast<int>(cols) - 1, kScreenCols);
        if (first > last) {
            continue;
        }
        Cell* cell = &screen().at(row, first);
        for (int c = first; c <= last; ++c, ++cell) {
            const std::size_t i = static_cast<std::size_t>(c - absCol(l.col));
            cell->ch = static_cast<std::uint8_t>(i < text.size() ? text[i] : ' ');
            cell->attr = attr;
        }
    }
}

void Window::Impl::drawButton(const Button& b, bool focused) {
    const Attr attr = focused ? b.focusAttr : b.attr;
    const int width = ButtonWidth(b);
    const auto lines = CaptionLines(b.caption);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line(lines[i]);
        if (static_cast<int>(line.size()) < width) {
            line.resize(static_cast<std::size_t>(width), ' ');
        }
        screen().put(absRow(b.row) + static_cast<int>(i), absCol(b.col), line, attr);
    }
}

void Window::Impl::draw(int index) {
    if (index < 0 || index >= fieldCount()) {
        return;
    }
    Field& f = def.fields[static_cast<std::size_t>(index)];
    FieldState& s = state[static_cast<std::size_t>(index)];
    const bool focused = index == current;
    if (auto* e = std::get_if<EntryField>(&f)) {
        drawEntry(*e, s, focused);
    } else if (auto* c = std::get_if<CheckBox>(&f)) {
        drawCheck(*c, focused);
    } else if (auto* l = std::get_if<ListBox>(&f)) {
        drawList(*l, s);
    } else if (auto* b = std::get_if<Button>(&f)) {
        drawButton(*b, focused);
    }
    if (focused) {
        placeCursor();
    }
}

void Window::Impl::placeCursor() {
    Screen& sc = screen();
    if (current < 0 || current >= fieldCount()) {
        sc.cursorVisible = false;
        return;
    }
    const Field& f = def.fields[static_cast<std::size_t>(current)];
    const FieldState& s = state[static_cast<std::size_t>(current)];
    int row = 1, col = 1;
    if (auto* e = std::get_if<EntryField>(&f)) {
        row = absRow(e->row);
        const std::size_t lastColumn = static_cast<std::size_t>(std::max(e->width, 1) - 1);
        col = absCol(e->col) + static_cast<int>(std::min(s.caret - s.scroll, lastColumn));
    } else if (auto* c = std::get_if<CheckBox>(&f)) {
        row = absRow(c->row);
        col = absCol(c->col) + 1;
    } else if (auto* l = std::get_if<ListBox>(&f)) {
        row = absRow(l->row) + static_cast<int>(s.current - s.top);
        col = absCol(l->col);
    } else if (auto* b = std::get_if<Button>(&f)) {
        row = absRow(b->row);
        col = absCol(b->col);
    }
    sc.cursorRow = row;
    sc.cursorCol = col;
    sc.cursorVisible = sc.contains(row, col);
}

void Window::Impl::focus(int index) {
    const int old = current;
    current = index;
    if (index != old && index >= 0 && index < fieldCount()) {
        if (auto* e = std::get_if<EntryField>(&def.fields[static_cast<std::size_t>(index)])) {
            // The caret comes in at the end of the text.
            FieldState& s = state[static_cast<std::size_t>(index)];
            s.caret = EntryTextLength(*e);
            s.scroll = 0;
        }
    }
    if (old != index) {
        draw(old);
    }
    draw(index);
}

void Window::Impl::setListCurrent(int index, std::size_t entry) {
    auto* l = std::get_if<ListBox>(&def.fields[static_cast<std::size_t>(index)]);
    if (!l) {
        return;
    }
    FieldState& s = state[static_cast<std::size_t>(index)];
    s.current = entry;
    clampList(*l, s);
    draw(index);
}

void Window::Impl::moveListBy(int index, long delta) {
    FieldState& s = state[static_cast<std::size_t>(index)];
    if (delta < 0 && s.current < static_cast<std::size_t>(-delta)) {
        setListCurrent(index, 0);
    } else {
        setListCurrent(index, s.current + static_cast<std::size_t>(delta));
    }
}

// A page turn moves the view and the highlight by a page, so the highlight
// keeps its row unless the list's end stops it.
void Window::Impl::pageList(int index, int direction) {
    auto& l = std::get<ListBox>(def.fields[static_cast<std::size_t>(index)]);
    FieldState& s = state[static_cast<std::size_t>(index)];
    const std::size_t size = l.records ? l.records->size() : 0;
    const std::size_t rows = static_cast<std::size_t>(std::max(l.rows, 1));
    if (size == 0) {
        return;
    }
    if (direction > 0) {
        s.top += rows;
        s.current = std::min(s.current + rows, size - 1);
    } else {
        s.top = s.top > rows ? s.top - rows : 0;
        s.current = s.current > rows ? s.current - rows : 0;
    }
    clampList(l, s);
    draw(index);
}

std::optional<Completion> Window::Impl::moveFocus(int target, bool completes) {
    const int left = current;
    focus(target);
    if (completes) {
        return completion(left);
    }
    return std::nullopt;
}

// Down and Up on a field that they do not complete: the next or previous
// field, without wrapping at either end.
void Window::Impl::stepFocus(Key key) {
    const int target = key == Key::Down ? current + 1 : current - 1;
    if (target >= 0 && target < fieldCount()) {
        focus(target);
    }
}

std::optional<Completion> Window::Impl::onEntryKey(EntryField& f, FieldState& s, const Event& e) {
    if (!f.value) {
        return std::nullopt;
    }
    std::string& v = *f.value;
    const std::size_t limit = EntryLimit(f);
    switch (e.key) {
        case Key::Char: {
            if (s.caret >= limit) {
                console.beep();
                break;
            }
            const char ch = static_cast<char>(e.ch);
            if (overwrite) {
                v[s.caret] = ch;
            } else {
                if (v[limit - 1] != ' ') {
                    console.beep();  // the field is full
                    break;
                }
                std::copy_backward(v.begin() + static_cast<long>(s.caret),
                                   v.begin() + static_cast<long>(limit - 1),
                                   v.begin() + static_cast<long>(limit));
                v[s.caret] = ch;
            }
            ++s.caret;
            break;
        }
        case Key::Left:
            if (s.caret > 0) {
                --s.caret;
            }
            break;
        case Key::Right:
            if (s.caret < EntryTextLength(f)) {
                ++s.caret;
            }
            break;
        case Key::Home:
            s.caret = 0;
            break;
        case Key::End:
            s.caret = EntryTextLength(f);
            break;
        case Key::Backspace:
            if (s.caret > 0 && s.caret <= limit) {
                std::copy(v.begin() + static_cast<long>(s.caret),
                          v.begin() + static_cast<long>(limit),
                          v.begin() + static_cast<long>(s.caret - 1));
                v[limit - 1] = ' ';
                --s.caret;
            }
            break;
        case Key::Delete:
            if (s.caret < limit) {
                std::copy(v.begin() + static_cast<long>(s.caret + 1),
                          v.begin() + static_cast<long>(limit),
                          v.begin() + static_cast<long>(s.caret));
                v[limit - 1] = ' ';
            }
            break;
        case Key::Insert:
            overwrite = !overwrite;
            break;
        default:
            break;
    }
    draw(current);
    return std::nullopt;
}

std::optional<Completion> Window::Impl::onKey(const Event& e) {
    if (e.key == Key::F1) {
        console.beep();
        return std::nullopt;
    }
    const int n = fieldCount();
    if (current < 0 || current >= n) {
        return std::nullopt;
    }
    Field& f = def.fields[static_cast<std::size_t>(current)];
    FieldState& s = state[static_cast<std::size_t>(current)];
    const bool leaving = isLeavingCompletion(current);
    const int next = (current + 1) % n;
    const int prev = (current + n - 1) % n;

    switch (e.key) {
        case Key::Tab:
            return moveFocus(next, leaving);
        case Key::BackTab:
            return moveFocus(prev, leaving);
        default:
            break;
    }

    if (auto* entry = std::get_if<EntryField>(&f)) {
        switch (e.key) {
            case Key::Enter:
                return moveFocus(next, true);
            case Key::Down:
                return current + 1 < n ? moveFocus(current + 1, true) : completion(current);
            case Key::Up:
                return current > 0 ? moveFocus(current - 1, true) : completion(current);
            default:
                return onEntryKey(*entry, s, e);
        }
    }
    if (auto* check = std::get_if<CheckBox>(&f)) {
        switch (e.key) {
            case Key::Enter:
                return moveFocus(next, false);
            case Key::Down:
            case Key::Up:
                stepFocus(e.key);
                return std::nullopt;
            case Key::Char:
                if (e.ch == ' ' && check->value) {
                    *check->value = *check->value ? 0 : 1;
                    draw(current);
                    return completion(current);
                }
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }
    if (std::holds_alternative<ListBox>(f)) {
        switch (e.key) {
            case Key::Enter:
                return completion(current);
            case Key::Down:
                moveListBy(current, 1);
                return std::nullopt;
            case Key::Up:
                moveListBy(current, -1);
                return std::nullopt;
            case Key::Home:
                setListCurrent(current, 0);
                return std::nullopt;
            case Key::End: {
                const auto& l = std::get<ListBox>(f);
                const std::size_t size = l.records ? l.records->size() : 0;
                setListCurrent(current, size ? size - 1 : 0);
                return std::nullopt;
            }
            case Key::PageDown:
                pageList(current, 1);
                return std::nullopt;
            case Key::PageUp:
                pageList(current, -1);
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }
    if (std::holds_alternative<Button>(f)) {
        switch (e.key) {
            case Key::Enter:
                return completion(current);
            case Key::Char:
                if (e.ch == ' ') {
                    return completion(current);
                }
                return std::nullopt;
            case Key::Down:
            case Key::Up:
                stepFocus(e.key);
                return std::nullopt;
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

int Window::Impl::fieldAt(int row, int col) const {
    for (int i = 0; i < fieldCount(); ++i) {
        const Field& f = def.fields[static_cast<std::size_t>(i)];
        int r1 = 0, c1 = 0, r2 = -1, c2 = -1;
        if (auto* e = std::get_if<EntryField>(&f)) {
            r1 = r2 = e->row;
            c1 = e->col;
            c2 = e->col + e->width - 1;
        } else if (auto* c = std::get_if<CheckBox>(&f)) {
            r1 = r2 = c->row;
            c1 = c->col;
            c2 = c->col + 3 + static_cast<int>(c->label.size());
        } else if (auto* l = std::get_if<ListBox>(&f)) {
            r1 = l->row;
            r2 = l->row + l->rows - 1;
            c1 = l->col;
            c2 = l->col + l->cols - 1;
        } else if (auto* b = std::get_if<Button>(&f)) {
            r1 = b->row;
            r2 = b->row + static_cast<int>(CaptionLines(b->caption).size()) - 1;
            c1 = b->col;
            c2 = b->col + ButtonWidth(*b) - 1;
        }
        if (row >= absRow(r1) && row <= absRow(r2) && col >= absCol(c1) && col <= absCol(c2)) {
            return i;
        }
    }
    return -1;
}

std::optional<Completion> Window::Impl::onMouse(const Event& e) {
    const int target = fieldAt(e.row, e.col);
    if (target < 0) {
        return std::nullopt;
    }
    Field& f = def.fields[static_cast<std::size_t>(target)];
    if (e.mouse == MouseAction::WheelUp || e.mouse == MouseAction::WheelDown) {
        if (std::holds_alternative<ListBox>(f)) {
            moveListBy(target, e.mouse == MouseAction::WheelUp ? -1 : 1);
        }
        return std::nullopt;
    }

    // A click first moves the cursor, completing the field it leaves as Tab
    // would; then it acts on the field clicked. When both complete, the
    // second waits for the next run().
    std::optional<Completion> left;
    if (target != current) {
        left = moveFocus(target, current >= 0 && isLeavingCompletion(current));
    }
    std::optional<Completion> acted;
    FieldState& s = state[static_cast<std::size_t>(target)];
    if (auto* entry = std::get_if<EntryField>(&f)) {
        const std::size_t offset = static_cast<std::size_t>(e.col - absCol(entry->col));
        s.caret = std::min(s.scroll + offset, EntryTextLength(*entry));
        draw(target);
    } else if (auto* check = std::get_if<CheckBox>(&f)) {
        if (check->value) {
            *check->value = *check->value ? 0 : 1;
            draw(target);
            acted = completion(target);
        }
    } else if (auto* l = std::get_if<ListBox>(&f)) {
        const std::size_t idx = s.top + static_cast<std::size_t>(e.row - absRow(l->row));
        const std::size_t size = l->records ? l->records->size() : 0;
        if (idx < size) {
            setListCurrent(target, idx);
            if (e.mouse == MouseAction::DoubleClick) {
                acted = completion(target);
            }
        }
    } else if (std::holds_alternative<Button>(f)) {
        acted = completion(target);
    }
    if (left && acted) {
        pending = acted;
        return left;
    }
    return left ? left : acted;
}

Window::Window(Console& console, WindowDef def) : impl_(new Impl(console, std::move(def))) {
    impl_->state.resize(impl_->def.fields.size());
    impl_->current = impl_->def.fields.empty() ? -1 : 0;
    if (!impl_->def.fields.empty()) {
        if (auto* e = std::get_if<EntryField>(&impl_->def.fields.front())) {
            impl_->state.front().caret = EntryTextLength(*e);
        }
    }
    impl_->save();
    console.windows_.push_back(this);
    ++console.windowChanges_;
    impl_->paintFrame();
    redisplay();
    impl_->placeCursor();
}

Window::~Window() {
    auto& list = impl_->console.windows_;
    const auto self = std::find(list.begin(), list.end(), this);
    std::vector<Impl*> above;
    for (auto it = self == list.end() ? self : self + 1; it != list.end(); ++it) {
        above.push_back((*it)->impl_);
    }
    impl_->restore(above);
    if (self != list.end()) {
        list.erase(self);
    }
    ++impl_->console.windowChanges_;
    delete impl_;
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
        const Event e = impl_->console.waitEvent();
        std::optional<Completion> c =
            e.type == Event::Type::Mouse ? impl_->onMouse(e) : impl_->onKey(e);
        if (c) {
            impl_->placeCursor();
            return *c;
        }
    }
}

void Window::redisplay() {
    for (int i = 0; i < impl_->fieldCount(); ++i) {
        impl_->draw(i);
    }
}

void Window::redisplayField(int field) {
    impl_->draw(field - 1);
}

void Window::moveTo(int field) {
    if (field >= 1 && field <= impl_->fieldCount()) {
        impl_->focus(field - 1);
    }
}

int Window::currentField() const {
    return impl_->current + 1;
}

void Window::highlight(int field, std::size_t entry) {
    if (field >= 1 && field <= impl_->fieldCount()) {
        impl_->setListCurrent(field - 1, entry);
    }
}

std::size_t Window::highlighted(int field) const {
    if (field < 1 || field > impl_->fieldCount()) {
        return 0;
    }
    const int i = field - 1;
    auto* l = std::get_if<ListBox>(&impl_->def.fields[static_cast<std::size_t>(i)]);
    if (!l) {
        return 0;
    }
    FieldState& s = impl_->state[static_cast<std::size_t>(i)];
    impl_->clampList(*l, s);
    return s.current;
}

const WindowDef& Window::definition() const {
    return impl_->def;
}

Console& Window::console() {
    return impl_->console;
}

}  // namespace platform
