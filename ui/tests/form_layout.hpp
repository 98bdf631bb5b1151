// SPDX-License-Identifier: MIT
#pragma once
// Where the parts of the form and of the file selection dialog stand on the
// screen, read from the windows' own definitions: a test names the part it
// looks at, and a part that moves in its table moves in every test with it.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/screen/window.hpp"
#include "tests/support/screen_text.hpp"
#include "ui/file_select_dialog.hpp"
#include "ui/main_form.hpp"

namespace ui_test {

// A part of a window on the screen, rows and columns from 1.
struct ScreenArea {
    int row = 0, col = 0;    // its first cell
    int rows = 1, cols = 1;  // its size
    int lastRow() const { return row + rows - 1; }
    int lastCol() const { return col + cols - 1; }
    // The middle of its first row, where a click lands on it.
    int midCol() const { return col + cols / 2; }
};

namespace layout_detail {

inline ScreenArea OnScreen(const platform::WindowDef& def, int row, int col, int rows, int cols) {
    return ScreenArea{def.row + row - 1, def.col + col - 1, rows, cols};
}

inline ScreenArea AreaOf(const platform::WindowDef& def, const platform::Field& field) {
    return std::visit(
        [&](const auto& f) {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, platform::EntryField>) {
                return OnScreen(def, f.row, f.col, 1, f.width);
            } else if constexpr (std::is_same_v<F, platform::CheckBox>) {
                return OnScreen(def, f.row, f.col, 1, 4 + static_cast<int>(f.label.size()));
            } else if constexpr (std::is_same_v<F, platform::Button>) {
                const int width = f.width > 0 ? f.width : static_cast<int>(f.caption.size());
                return OnScreen(def, f.row, f.col, 1, width);
            } else {
                return OnScreen(def, f.row, f.col, f.rows, f.cols);
            }
        },
        field);
}

inline platform::FieldId IdOf(const platform::Field& field) {
    return std::visit([](const auto& f) { return f.id; }, field);
}

}  // namespace layout_detail

// The field of a window by its id.
inline ScreenArea FieldArea(const platform::WindowDef& def, platform::FieldId id) {
    for (const platform::Field& field : def.fields) {
        if (layout_detail::IdOf(field) == id)
            return layout_detail::AreaOf(def, field);
    }
    throw std::out_of_range("the window has no field " + std::to_string(id));
}

// The first field of a kind (platform::ListBox, platform::EntryField...).
template <class Kind>
ScreenArea FieldAreaOfKind(const platform::WindowDef& def) {
    for (const platform::Field& field : def.fields) {
        if (std::holds_alternative<Kind>(field))
            return layout_detail::AreaOf(def, field);
    }
    throw std::out_of_range("the window has no field of that kind");
}

// A button's caption as its first row shows it ('|' ends a row).
inline std::string_view CaptionShown(const platform::Button& button) {
    const std::string_view caption = button.caption;
    return caption.substr(0, caption.find('|'));
}

// The button whose caption shows the text.
inline ScreenArea ButtonArea(const platform::WindowDef& def, std::string_view caption) {
    for (const platform::Field& field : def.fields) {
        if (const auto* b = std::get_if<platform::Button>(&field); b && CaptionShown(*b) == caption)
            return layout_detail::AreaOf(def, field);
    }
    throw std::out_of_range("the window has no button " + std::string(caption));
}

// The fixed text that begins with the words.
inline ScreenArea TextArea(const platform::WindowDef& def, std::string_view words) {
    for (const platform::Text& t : def.texts) {
        if (t.text.rfind(words, 0) == 0)
            return layout_detail::OnScreen(def, t.row, t.col, 1, static_cast<int>(t.text.size()));
    }
    throw std::out_of_range("the window has no text " + std::string(words));
}

// The main form's parts.
struct FormLayout {
    platform::WindowDef def{};
    ScreenArea window, binary, prototype, source, swap, list, generate, continue_button;
    std::string generate_caption, continue_caption;
};

inline const FormLayout& MainFormLayout() {
    static const FormLayout kLayout = [] {
        static ui::MainFormVariables vars;  // the fields point into them
        FormLayout l;
        l.def = ui::MainFormDefinition(vars);
        l.window = ScreenArea{l.def.row, l.def.col, l.def.rows, l.def.cols};
        l.binary = FieldArea(l.def, ui::BinaryField);
        l.prototype = FieldArea(l.def, ui::PrototypeField);
        l.source = FieldArea(l.def, ui::SourceField);
        l.swap = FieldArea(l.def, ui::SwapField);
        l.list = FieldArea(l.def, ui::ProgressField);
        l.generate = FieldArea(l.def, ui::GenerateField);
        l.continue_button = FieldArea(l.def, ui::ContinueField);
        for (const platform::Field& f : l.def.fields) {
            if (const auto* b = std::get_if<platform::Button>(&f)) {
                (b->id == ui::GenerateField ? l.generate_caption : l.continue_caption) =
                    CaptionShown(*b);
            }
        }
        return l;
    }();
    return kLayout;
}

// The file selection dialog's parts.
struct DialogLayout {
    platform::WindowDef def{};
    ScreenArea window, title, list, mask_label, mask, redisplay, continue_button;
};

inline const DialogLayout& FileDialogLayout() {
    static const DialogLayout kLayout = [] {
        static std::string mask;
        static platform::Records names;
        DialogLayout l;
        l.def = ui::FileSelectDefinition(&mask, &names);
        l.window = ScreenArea{l.def.row, l.def.col, l.def.rows, l.def.cols};
        l.title = TextArea(l.def, "File Selection Dialog");
        l.list = FieldAreaOfKind<platform::ListBox>(l.def);
        l.mask_label = TextArea(l.def, "Mask :");
        l.mask = FieldAreaOfKind<platform::EntryField>(l.def);
        l.redisplay = ButtonArea(l.def, " Redisplay Mask ");
        l.continue_button = ButtonArea(l.def, " Continue ");
        return l;
    }();
    return kLayout;
}

// What a field shows when it holds the words: they, then blanks to its end.
inline std::string Showing(const ScreenArea& field, std::string_view words) {
    std::string text(words);
    text.resize(static_cast<std::size_t>(field.cols), ' ');
    return text;
}

// The lines a list area shows, each without its trailing blanks.
template <class AnyScreen>
std::vector<std::string> LinesShown(const AnyScreen& screen, const ScreenArea& list) {
    return test_support::ShownLines(screen, list.row, list.col, list.cols, list.rows);
}

// What a list of that many rows shows of the lines once the last is
// current: the last of them, each without its trailing blanks.
inline std::vector<std::string> LastLines(const std::vector<std::string>& lines, int rows) {
    const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(rows));
    std::vector<std::string> last(lines.end() - static_cast<std::ptrdiff_t>(shown), lines.end());
    for (std::string& line : last)
        line.erase(line.find_last_not_of(' ') + 1);
    return last;
}

// Whether the form's list shows the last of the lines.
template <class AnyScreen>
bool ListShowsLast(const AnyScreen& screen, const std::vector<std::string>& lines);

// The row on which the last of that many lines stands once it is current.
inline int LastLineRow(const ScreenArea& list, std::size_t lines) {
    return list.row + static_cast<int>(std::min(lines, static_cast<std::size_t>(list.rows))) - 1;
}

template <class AnyScreen>
bool ListShowsLast(const AnyScreen& screen, const std::vector<std::string>& lines) {
    const ScreenArea& list = MainFormLayout().list;
    return LinesShown(screen, list) == LastLines(lines, list.rows);
}

}  // namespace ui_test
