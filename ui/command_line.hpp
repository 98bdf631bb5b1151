// SPDX-License-Identifier: MIT
#pragma once
// xpklink with arguments: one generation without a screen, for scripts and
// build systems.
//
//     xpklink [--no-swap] [-v] BINARY PROTOTYPES MODULE
//     xpklink --help | --version
//
// Exit status: 0 done, 1 the generation failed (the message is on standard
// error and every file is as it was), 2 a usage error.

#include <string>
#include <string_view>

namespace ui {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Runs the command line given in argv (argc > 1) and returns the exit status.
// Starts no curses and needs no terminal. SIGPIPE and SIGXFSZ are to be
// ignored before (platform::IgnoreWriteSignals), so that a failed write is
// reported.
int RunCommandLine(int argc, char** argv);

// A halt window text as one line of UTF-8 for standard error: every line
// break (CR, LF or CR LF) becomes one blank, trailing blanks are cut, and the
// code page 437 bytes are shown as their glyphs, so that no control character
// reaches the terminal.
std::string OneLine(std::string_view halt_text);

}  // namespace ui
