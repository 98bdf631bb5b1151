// SPDX-License-Identifier: MIT
#pragma once
// The host's real terminal, declared once for both backends: the terminal
// through ncursesw (curses_terminal.cpp) and the Windows console
// (windows/console_terminal.cpp); the build compiles the one of its host.

#include <memory>
#include <stdexcept>

#include "platform/screen/terminal.hpp"

namespace platform {

// Thrown when standard input or output is not a terminal (on Windows, not a
// console), or the terminal cannot be set up; what() is one line for the
// user.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the terminal over and gives it back, as it was, when destroyed, and
// also on Ctrl-C and whatever else ends the program meanwhile, which then
// removes the registered exit-cleanup files and ends the program.
//
// With curses: the alternate screen, keypad and mouse, and the handlers of
// every signal that ends the program (see TerminalGuard). On the Windows
// console: a screen buffer of its own, made active in place of the user's,
// with the input read as key, mouse and size records; Ctrl-Break, closing
// the window and a fatal error give the console back too.
std::unique_ptr<Terminal> OpenTerminal();

}  // namespace platform
