// SPDX-License-Identifier: MIT
#pragma once
// The program's run on an open window stack: the title screen and the main form,
// from the first screen to the last.

#include "platform/screen/window_stack.hpp"

namespace ui {

// Clears the screen, opens the title screen and the main form over it and
// runs the form's event loop with the conversion engine until the user
// presses " Continue "; then closes both and leaves the screen cleared.
// Halt in the halt window ends the run by throwing platform::ProgramExit.
void RunProgram(platform::WindowStack& window_stack);

}  // namespace ui
