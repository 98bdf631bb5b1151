// SPDX-License-Identifier: MIT
#include "ui/title_screen.hpp"

#include "ui/colours.hpp"

namespace ui {

using platform::Paint;
using platform::Text;

// Describes the title screen as plain data, fills with texts over them, and opens it as a window.
// TitleScreen holds that window as a member, so the two live and end together.
static_assert(kVersionNotice.size() == 30, "the notice fills columns 50 to 79");

platform::WindowDef TitleScreenDefinition() {
    platform::WindowDef def{};
    def.row = 1;
    def.col = 1;
    def.rows = platform::kScreenRows;
    def.cols = platform::kScreenCols;
    // The fills meet without gap or overlap: rows 1 to 2, 3 to 24 and 25, each 80 columns wide.
    def.paint = {
        Paint{1, 1, 2, 80, ' ', colours::kBand},
        Paint{3, 1, 24, 80, ' ', colours::kTitleBackground},
        Paint{25, 1, 25, 80, ' ', colours::kBand},
    };
    def.texts = {
        Text{1, 17, "Quorlin 2.1 XPK To Quorlin 3.0 Interface Utility", colours::kBand},
        Text{2, 33, "A.K.A. \"XPKLINK\"", colours::kBand},
        Text{25, 1, "Press F1 For Help", colours::kBand},
        Text{25, 50, std::string(kVersionNotice), colours::kBand},
    };
    return def;
}

TitleScreen::TitleScreen(platform::WindowStack& window_stack)
    : window_(window_stack, TitleScreenDefinition()) {}

}  // namespace ui
