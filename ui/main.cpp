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
#include "platform/screen/window_stack.hpp"
#include "platform/terminal/open_terminal.hpp"
#include "ui/command_line.hpp"
#include "ui/program.hpp"

#ifdef _WIN32
#include <windows.h>

#include <string>
#include <vector>

#include "platform/core/windows/console_code_page.hpp"
#include "platform/core/windows/wide_text.hpp"
#endif

namespace {

// The program from its arguments, as UTF-8.
int Run(int argc, char** argv) {
    const bool output_open = ui::StandardOutputIsOpen();
    platform::OpenClosedStandardDescriptors();
    platform::IgnoreWriteSignals();
    if (argc > 1)
        return ui::RunCommandLine(ui::ParseCommandLine(argc, argv), output_open);

    std::unique_ptr<platform::Terminal> terminal;
    try {
        terminal = platform::OpenTerminal();
    } catch (const platform::TerminalUnavailable& e) {
        std::fprintf(stderr,
                     "xpklink: %s; to convert without a screen, run "
                     "'xpklink BINARY PROTOTYPES MODULE' (see 'xpklink --help')\n",
                     e.what());
        return 1;
    }

    int code = 0;
    try {
        platform::WindowStack window_stack(*terminal);
        ui::RunProgram(window_stack);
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

}  // namespace

#ifndef _WIN32
int main(int argc, char** argv) {
    return Run(argc, argv);
}
#endif

#ifdef _WIN32
// Windows hands the arguments over in UTF-16: they go on as UTF-8, as a
// POSIX shell hands them over, and from there to the code page 437 bytes
// that the form would hold for the same names.
int wmain(int argc, wchar_t** wargv) {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        args.push_back(platform::Narrow(wargv[i]));
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The messages are UTF-8, as on Linux.
    const platform::Utf8ConsoleOutput utf8;
    return Run(argc, argv.data());
}
#endif
