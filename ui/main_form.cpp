// SPDX-License-Identifier: MIT
#include "ui/main_form.hpp"

#include <algorithm>

#include "engine/messages.hpp"
#include "platform/files/file_query.hpp"
#include "platform/screen/glyphs.hpp"
#include "platform/screen/halt_window.hpp"
#include "ui/colours.hpp"
#include "ui/file_select_dialog.hpp"

namespace ui {

namespace {

using platform::Paint;
using platform::Text;

// A label blank-padded so that its colon stands in its 38th column.
std::string Label(std::string_view name) {
    // The colon lands at index 37: "XPK Binary File Name" has 20 characters, so it gets 17 blanks
    // first. A name longer than 37 characters would be cut by the resize. The labels start in
    // column 3, which puts the colon in column 40, just before the entry fields at 41.
    std::string label(name);
    label.resize(37, ' ');
    label += ':';
    return label;
}

platform::EntryField FileEntry(MainFormField id, int row, std::string* value) {
    // The field edits the string through this pointer, so the string must outlive the window. The
    // capacity is one less than the kFileFieldLength characters the string holds.
    return platform::EntryField{.id = id,
                                .row = row,
                                .col = 41,
                                .width = kFileFieldWidth,
                                .value = value,
                                .capacity = platform::kMaxNameLength,
                                .attr = colours::kEntry,
                                .focus_attr = colours::kEntryFocus};
}

bool IsBlank(std::string_view text) {
    return Clip(text).empty();
}

}  // namespace

// The view borrows from the argument, so a caller that goes on to change the string must copy the
// result first. For "A.BIN  " the last non-blank is at index 4 and the view is 5 long.
std::string_view Clip(std::string_view text) {
    // An all-blank text gives an empty view that still points into the text.
    const std::size_t end = text.find_last_not_of(' ');
    return text.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

platform::WindowDef MainFormDefinition(MainFormVariables& vars) {
    using namespace platform::glyph;
    // The bottom edge is a text because its characters differ: half blocks between two full blocks
    // that carry the side borders, painted only down to row 19, into the corners. Its 71
    // characters must match def.cols.
    std::string bottom(71, static_cast<char>(kLowerHalfBlock));
    bottom.front() = bottom.back() = static_cast<char>(kFullBlock);

    platform::WindowDef def{};
    def.row = 4;
    def.col = 5;
    def.rows = 20;
    def.cols = 71;
    // The background rectangle also covers column 71 and row 7, so the border and the separator
    // are listed after it.
    def.paint = {
        Paint{2, 2, 20, 71, ' ', colours::kFormBackground},
        Paint{1, 1, 1, 71, kFullBlock, colours::kFormBorder},
        Paint{2, 1, 19, 1, kFullBlock, colours::kFormBorder},
        Paint{2, 71, 19, 71, kFullBlock, colours::kFormBorder},
        Paint{7, 3, 7, 69, kDoubleHorizontal, colours::kFormSeparator},
    };
    def.texts = {
        Text{20, 1, bottom, colours::kFormBorder},
        Text{3, 3, Label("XPK Binary File Name"), colours::kFormBackground},
        Text{4, 3, Label("Quorlin 2.1 Function Prototypes"), colours::kFormBackground},
        Text{5, 3, "Quorlin 3.0 XPK Interface Source Name:", colours::kFormBackground},
    };
    // The check box stands on row 6, above the list, but comes after it in this table, so the
    // cursor reaches it after the list.
    def.fields = {
        FileEntry(BinaryField, 3, &vars.binary_file_field),
        FileEntry(PrototypeField, 4, &vars.prototype_file_field),
        FileEntry(SourceField, 5, &vars.source_file_field),
        platform::ListBox{.id = ProgressField,
                          .row = 8,
                          .col = 3,
                          .rows = 7,
                          .cols = 67,
                          .records = &vars.progress_list,
                          .attr = colours::kList,
                          .highlight_attr = colours::kListHighlight},
        platform::CheckBox{.id = SwapField,
                           .row = 6,
                           .col = 3,
                           .value = &vars.swap_flag_field,
                           .label = "Allow BIN Code To Swap",
                           .attr = colours::kCheckBox,
                           .focus_attr = colours::kCheckBoxFocus},
        platform::Button{.id = GenerateField,
                         .row = 16,
                         .col = 22,
                         .caption = " Generate Interface Source ",
                         .attr = colours::kButton,
                         .focus_attr = colours::kButtonFocus},
        platform::Button{.id = ContinueField,
                         .row = 18,
                         .col = 31,
                         .caption = " Continue ",
                         .attr = colours::kButton,
                         .focus_attr = colours::kButtonFocus},
    };
    return def;
}

MainForm::MainForm(platform::WindowStack& window_stack)
    : window_stack_(window_stack), window_(window_stack, MainFormDefinition(vars_)) {
    window_.expectFields(
        {BinaryField, PrototypeField, SourceField, ProgressField, GenerateField, ContinueField});
    window_.moveTo(BinaryField);
}

void MainForm::runEventLoop(const Generator& generator) {
    do {
        // Handlers change the variables behind the window, so the form is drawn anew before each
        // wait for input.
        window_.redisplay();
    } while (handleCompletion(window_.run(), generator));
}

// A name is checked only once the cursor has left its field: completed BinaryField with current
// PrototypeField checks it, BinaryField in both does not. The checks return nothing, so a message
// about a name does not end the loop.
bool MainForm::handleCompletion(platform::Completion done, const Generator& generator) {
    switch (done.completed) {
        case BinaryField:
            if (done.current != BinaryField) {
                checkInputName(vars_.binary_file_field, "*.BIN");
            }
            break;
        case PrototypeField:
            if (done.current != PrototypeField) {
                checkInputName(vars_.prototype_file_field, "*.CPY");
            }
            break;
        case SourceField:
            if (done.current != SourceField) {
                checkSourceName();
            }
            break;
        case GenerateField:
            generate(generator);
            break;
        case ContinueField:
            return false;
        default:
            break;  // the list, and the check box whose toggle is already made
    }
    return true;
}

void MainForm::checkInputName(std::string& field, std::string_view mask) {
    // A blank field is looked up as an empty name. The dialog is offered once; the name it brings
    // back is not looked up again here.
    if (!platform::FileExists(Clip(field))) {
        selectFile(field, mask);
    }
}

void MainForm::checkSourceName() {
    std::string& field = vars_.source_file_field;
    if (IsBlank(field)) {
        selectFile(field, "*.QRN");
    }
    // Copied only now, since the dialog may just have rewritten the field that Clip looks into.
    const std::string name(Clip(field));
    if (platform::FileExists(name)) {
        // The formatted message is a temporary that lives until the end of this statement, long
        // enough for the view passed on.
        showMessage(engine::FormatMessage(engine::Message::AlreadyExists, name).view());
    }
    if (!platform::IsValidPathName(name)) {
        showMessage(engine::FormatMessage(engine::Message::InvalidModuleName, name).view());
    }
}

void MainForm::selectFile(std::string& field, std::string_view mask) {
    FileSelectDialog(window_stack_, mask, vars_.selected_file_name);
    // Cutting and then padding keeps the field at exactly kFileFieldLength characters, whatever
    // the dialog returned; an empty result leaves it all blank.
    field.assign(vars_.selected_file_name, 0, kFileFieldLength);
    field.resize(kFileFieldLength, ' ');
    window_.redisplay();
}

void MainForm::generate(const Generator& generator) {
    const std::size_t lines_before = vars_.progress_list.size();
    // The request gets its own copies of the names, without the blanks that pad the fields.
    const engine::ConversionRequest request{
        std::string(Clip(vars_.binary_file_field)), std::string(Clip(vars_.prototype_file_field)),
        std::string(Clip(vars_.source_file_field)), vars_.swap_flag_field};
    generator(request);
    // Lines that came between frames may still be undrawn here. The list is left alone when the
    // run added none, which also keeps drawProgress from meeting an empty list.
    if (vars_.progress_list.size() > lines_before)
        drawProgress();
}

// The line is kept as it came, cut to 255 characters; the list pads it with
// blanks as it draws it. A generation can bring thousands of lines a frame:
// the list is drawn, shown and the input looked at for a Ctrl-C only when a
// frame is due, and the lines of a frame that never came are drawn when the
// generation ends or a message is shown.
void MainForm::addProgressLine(const char* text, std::size_t length) {
    const std::size_t kept = std::min(length, kProgressLineLength);
    // With a length of 0 the text pointer is not used at all. A line of 300 characters keeps its
    // first 255.
    vars_.progress_list.push_back(kept ? std::string(text, kept) : std::string());
    if (!window_stack_.frameDue()) {
        progress_drawn_ = false;
        return;
    }
    drawProgress();
    window_stack_.present();
    // Comes last because it can end the program by throwing: by then the line is stored and shown.
    checkForInterrupt();
}

void MainForm::drawProgress() {
    window_.moveTo(ProgressField);
    // The index needs at least one line, or the subtraction would wrap around. The callers see to
    // that: each draws only after a line has been added. With 12 lines, index 11 is highlighted.
    window_.highlight(ProgressField, vars_.progress_list.size() - 1);
    progress_drawn_ = true;
}

void MainForm::checkForInterrupt() {
    window_stack_.terminal().checkInterrupt();
}

void MainForm::showHaltWindow(const char* text, std::size_t length) {
    // The flag starts true and turns false only after a line was added, so a message shown before
    // any generation leaves the list and the cursor as they are.
    if (!progress_drawn_)
        drawProgress();  // the lines up to the failure stand beside the message
    platform::ShowHaltWindow(window_stack_, std::string_view(text, length));
}

}  // namespace ui
