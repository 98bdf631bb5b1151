// SPDX-License-Identifier: MIT
#pragma once
// The full-screen title that stands behind the main form for the whole run.

#include <string_view>

#include "platform/screen/window.hpp"
#include "platform/screen/window_stack.hpp"
#include "ui/version.hpp"

namespace ui {

// The notice in the bottom band, right-aligned to column 79: 30 characters,
// so the version has four ("1.00").
inline constexpr std::string_view kVersionNotice = "XPKLINK Interface Utility " XPKLINK_VERSION;

platform::WindowDef TitleScreenDefinition();

// Paints the title screen while it lives; the screen is given back when it
// goes.
class TitleScreen {
  public:
    explicit TitleScreen(platform::WindowStack& window_stack);

  private:
    platform::Window window_;
};

}  // namespace ui
