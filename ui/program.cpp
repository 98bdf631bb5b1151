// SPDX-License-Identifier: MIT
#include "ui/program.hpp"

#include "engine/conversion_engine.hpp"
#include "ui/main_form.hpp"
#include "ui/title_screen.hpp"

namespace ui {

void RunProgram(platform::WindowStack& window_stack) {
    window_stack.screen().clear();
    {
        TitleScreen title(window_stack);
        MainForm form(window_stack);
        // The form serves as the engine's user channel, so it is declared first and outlives the
        // engine.
        engine::ConversionEngine engine(form);
        form.runEventLoop([&engine](const engine::ConversionRequest& request) {
            engine.generateInterfaceSource(request);
        });
    }
    // The block's end has destroyed the form, then the title; a ProgramExit thrown in the loop
    // skips this final clearing.
    window_stack.screen().clear();
    window_stack.screen().cursor_shown = false;
    window_stack.present();
}

}  // namespace ui
