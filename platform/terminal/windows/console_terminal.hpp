// SPDX-License-Identifier: MIT
#pragma once
// The real terminal on Windows: the console, through the Win32 console API.

#include <memory>
#include <stdexcept>

#include "platform/screen/terminal.hpp"

namespace platform {

// Thrown when standard input or output is not a console; what() is one line
// for the user.
struct TerminalUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Takes the console over: the form gets a screen buffer of its own, made
// active in place of the user's, and the input is read as key, mouse and
// size records. Destroying it gives the console back as it was (the user's
// screen buffer with its text and cursor, the input mode); so do Ctrl-C,
// Ctrl-Break, closing the window and a fatal error, which then remove the
// registered exit-cleanup files and end the program.
std::unique_ptr<Terminal> OpenConsoleTerminal();

}  // namespace platform
