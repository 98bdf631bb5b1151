// SPDX-License-Identifier: MIT
#pragma once
// The real terminal, through ncursesw.

#include <memory>
#include <stdexcept>

#include "platform/screen/terminal.hpp"

namespace platform {

// Thrown when standard input or output is not a terminal, or the terminal
// cannot be set up; what() is one line for the user.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes over the terminal (alternate screen, keypad, mouse) and installs the
// handlers that give it back on Ctrl-C and every signal that ends the program
// (removing the registered exit-cleanup files, then ending the program as the
// signal does; see TerminalGuard). Destroying it gives the terminal back.
std::unique_ptr<Terminal> OpenCursesTerminal();

}  // namespace platform
