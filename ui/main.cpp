// SPDX-License-Identifier: MIT
// xpklink: writes Quorlin 3.0 interface source modules for Quorlin 2.1 XPK
// binaries. Without arguments everything happens on its one form; with
// arguments it converts, checks or lists once without a screen
// (ui/command_line_options.hpp).

#include <cstdio>
#include <exception>
#include <memory>

#include "platform/core/program_exit.hpp"
#include "platform/core/write_signals.hpp"
#include "platform/files/standard_descriptors.hpp"
#include "platform/screen/console.hpp"
#include "platform/terminal/curses_terminal.hpp"
#include "ui/command_line.hpp"
#include "ui/program.hpp"

int main(int argc, char** argv) {
    platform::OpenClosedStandardDescriptors();
    platform::IgnoreWriteSignals();
    if (argc > 1)
        return ui::RunCommandLine(ui::ParseCommandLine(argc, argv));

    std::unique_ptr<platform::Terminal> terminal;
    try {
        terminal = platform::OpenCursesTerminal();
    } catch (const platform::TerminalUnavailable& e) {
        std::fprintf(stderr,
                     "xpklink: %s; to convert without a screen, run "
                     "'xpklink BINARY PROTOTYPES MODULE' (see 'xpklink --help')\n",
                     e.what());
        return 1;
    }

    int code = 0;
    try {
        platform::Console console(*terminal);
        ui::RunProgram(console);
    } catch (const platform::ProgramExit& exit) {
        code = exit.code;
    } catch (const std::exception& e) {
        terminal.reset();  // give the terminal back before the message
        std::fprintf(stderr, "xpklink: %s\n", e.what());
        return 1;
    }
    terminal.reset();
    return code;
}
