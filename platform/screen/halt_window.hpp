// SPDX-License-Identifier: MIT
#pragma once
// The halt window: a modal message with Continue, Halt and System buttons.

#include <string_view>

#include "platform/screen/window_stack.hpp"

namespace platform {

// Shows the text (trailing blanks cut; centred when it is at most 44
// characters without a line break, else broken into lines of at most 45 at
// blanks and tabs, CR or LF starting a new line) and returns when the user
// presses Continue, with the screen as it was. Halt throws ProgramExit{0}.
// System shows the status window and comes back.
void ShowHaltWindow(WindowStack& window_stack, std::string_view text);

}  // namespace platform
