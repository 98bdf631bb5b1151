// SPDX-License-Identifier: MIT
#pragma once
// The System status window of the halt window: the files the program has
// open, the memory it uses and the windows that are open.

#include <string>
#include <vector>

#include "platform/screen/window_stack.hpp"

namespace platform {

// The lines the status window shows, for the windows open on the window_stack.
std::vector<std::string> StatusLines(const WindowStack& window_stack);

// Shows the status window over the screen until any key (or a click), then
// gives the screen back.
void ShowStatusWindow(WindowStack& window_stack);

}  // namespace platform
