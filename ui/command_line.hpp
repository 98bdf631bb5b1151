// SPDX-License-Identifier: MIT
#pragma once
// xpklink with arguments: one conversion, check or listing without a screen,
// for scripts and build systems (the command line: ui/command_line_options.hpp).
//
// Exit status: 0 done, 1 a failure or a module out of date or missing (the
// message is on standard error and every file is as it was), 2 a usage
// error or a check that could not be made.

#include <string>
#include <string_view>

#include "ui/command_line_options.hpp"

namespace ui {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
// --check, when a failure keeps it from comparing: as diff and cmp do, so
// that a script tells "rebuild" (1) from "broken" (2).
inline constexpr int kExitCannotCheck = 2;

// Whether the program was started with standard output open. To be asked
// before platform::OpenClosedStandardDescriptors puts the null device in the
// place of a closed one, where what is printed would be lost unseen.
bool StandardOutputIsOpen();

// Runs what the command line asks for and returns the exit status. Starts
// no curses and needs no terminal. SIGPIPE and SIGXFSZ are to be ignored
// before (platform::IgnoreWriteSignals), so that a failed write is
// reported. output_open: what StandardOutputIsOpen said at the start; when
// false, whatever is to be printed there fails.
int RunCommandLine(const CommandLine& command_line, bool output_open);

// A halt window text as one line of UTF-8 for standard error: every line
// break (CR, LF or CR LF) becomes one blank, trailing blanks are cut, and the
// code page 437 bytes are shown as their glyphs, so that no control character
// reaches the terminal.
std::string OneLine(std::string_view halt_text);

}  // namespace ui
