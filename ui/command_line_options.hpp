// SPDX-License-Identifier: MIT
#pragma once
// The command line read into what it asks for: a conversion, a check or a
// listing with its request, the help or the version, or a usage error with
// its text. Reading it touches no file and prints nothing. One table holds
// every option: what it sets, the forms of the command line it belongs to,
// its help and its manual text, from which come --help, the usage and the
// manual page's synopsis and options.

#include <string>
#include <variant>

#include "engine/conversion_engine.hpp"

namespace ui {

enum class Action {
    Generate,  // write MODULE
    Check,     // compare MODULE with the module that would be written
    List,      // print the binary's routine table
    Help,      // print the help
    Version,   // print the version
};

// What to run. The names are the code page 437 bytes the form would hold
// for the UTF-8 arguments, host paths of any length: BINARY, then
// PROTOTYPES and MODULE as far as the action takes them (a name not given
// is empty; no name given may be).
struct Options {
    Action action = Action::Generate;
    bool verbose = false;
    engine::ConversionRequest request;
};

struct UsageError {
    std::string text;  // one line, without the program's name
};

using CommandLine = std::variant<Options, UsageError>;

// Reads argv (argv[0] the program) by the GNU conventions: options before,
// between or after the names, "--" ends them, long options may be
// abbreviated. On Windows "/?" asks for the help, as -h does.
CommandLine ParseCommandLine(int argc, char** argv);

// What --help prints.
std::string HelpText();

// The forms of the command line, one a line, unwrapped: --help begins with
// them, and the README shows them.
std::string UsageSynopsis();

// The options as --help lists them, one a line.
std::string HelpOptions();

// The manual page's SYNOPSIS and OPTIONS, in roff.
std::string ManualSynopsis();
std::string ManualOptions();

// What --version prints: the version, then the copyright and licence.
std::string VersionText();

}  // namespace ui
