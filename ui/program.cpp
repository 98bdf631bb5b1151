// SPDX-License-Identifier: MIT
#include "ui/program.hpp"

#include "engine/conversion_engine.hpp"
#include "ui/main_form.hpp"
#include "ui/title_screen.hpp"

namespace ui {

void RunProgram(platform::Console& console) {
    console.screen().clear();
    {
        TitleScreen title(console);
        MainForm form(console);
        engine::ConversionEngine engine(form);
        form.runEventLoop([&engine](const engine::ConversionRequest& request) {
            engine.generateInterfaceSource(request);
        });
    }
    console.screen().clear();
    console.screen().cursor_shown = false;
    console.present();
}

}  // namespace ui
