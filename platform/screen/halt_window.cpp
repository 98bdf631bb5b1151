// SPDX-License-Identifier: MIT
#include "platform/screen/halt_window.hpp"

#include <string>
#include <vector>

#include "platform/core/program_exit.hpp"
#include "platform/screen/frame.hpp"
#include "platform/screen/halt_text.hpp"
#include "platform/screen/status_window.hpp"
#include "platform/screen/window.hpp"

namespace platform {

namespace {

constexpr Attr kBody = 0x4F;     // bright white on red
constexpr Attr kHeading = 0x4E;  // yellow on red
constexpr Attr kButton = 0x70;   // black on light grey
constexpr Attr kFocus = 0x1F;    // bright white on blue

enum HaltField : FieldId { Message = 1, Continue, Halt, System };

// Screen rows 8 to 18, columns 9 to 72: the message in a 4-row area with
// marks that tell it scrolls, a double line across row 8, the buttons in
// row 9. The cursor starts on Continue, the first field that takes it.
WindowDef HaltWindowDefinition(const std::vector<std::string>* lines) {
    WindowDef def{.row = 8, .col = 9, .rows = 11, .cols = 64};
    def.paint = {Paint{1, 1, 11, 64, ' ', kBody}};
    for (const auto& parts : {DoubleFrame(11, 64, kBody), DoubleRule(8, 64, kBody)}) {
        def.paint.insert(def.paint.end(), parts.begin(), parts.end());
    }
    def.texts = {
        CentredText(1, 64, " System Status Window ", kHeading),
        CentredText(2, 64, "Application Halted By STOP Command", kHeading),
    };
    def.fields = {
        TextArea{.id = Message,
                 .row = 4,
                 .col = 11,
                 .rows = 4,
                 .cols = static_cast<int>(kHaltTextCols),
                 .lines = lines,
                 .attr = kBody,
                 .marks = true},
        Button{.id = Continue,
               .row = 9,
               .col = 18,
               .caption = " Continue ",
               .attr = kButton,
               .focus_attr = kFocus},
        Button{.id = Halt,
               .row = 9,
               .col = 31,
               .caption = " Halt ",
               .attr = kButton,
               .focus_attr = kFocus},
        Button{.id = System,
               .row = 9,
               .col = 40,
               .caption = " System ",
               .attr = kButton,
               .focus_attr = kFocus},
    };
    def.keys = KeyMap::Message;
    def.message = Message;
    return def;
}

}  // namespace

void ShowHaltWindow(WindowStack& window_stack, std::string_view text) {
    const std::vector<std::string> lines = LayoutHaltText(text);
    {
        Window window(window_stack, HaltWindowDefinition(&lines));
        window.expectFields({Continue, Halt, System});
        for (;;) {
            const Completion pressed = window.run();
            if (pressed.completed == Continue) {
                break;
            }
            if (pressed.completed == Halt) {
                throw ProgramExit{0};
            }
            if (pressed.completed == System) {
                ShowStatusWindow(window_stack);
            }
        }
    }
    window_stack.present();
}

}  // namespace platform
