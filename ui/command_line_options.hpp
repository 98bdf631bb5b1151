// SPDX-License-Identifier: MIT
#pragma once
// The command line read into what it asks for: a conversion, a check or a
// listing with its options, the help, the version, or a usage error with its
// text. Reading it touches no file and prints nothing.
//
//     xpklink [--no-swap] [--load-name NAME] [-v] BINARY PROTOTYPES MODULE
//     xpklink --check [--no-swap] [--load-name NAME] BINARY PROTOTYPES MODULE
//     xpklink --list BINARY [PROTOTYPES]
//     xpklink -h | --help | --version

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ui {

enum class Action {
    Generate,  // write MODULE
    Check,     // compare MODULE with the module that would be written
    List,      // print the binary's routine table
};

// What to run. Names are the code page 437 bytes the form would hold for
// the UTF-8 arguments; host paths of any length.
struct Options {
    Action action = Action::Generate;
    bool verbose = false;
    std::uint8_t allow_swap = 1;
    // The binary's name as the module carries it; empty: BINARY as given.
    std::string load_name;
    // BINARY, then PROTOTYPES and MODULE as far as the action takes them.
    std::vector<std::string> names;
};

struct ShowHelp {};
struct ShowVersion {};
struct UsageError {
    std::string text;  // one line, without the program's name
};

using CommandLine = std::variant<Options, ShowHelp, ShowVersion, UsageError>;

// Reads argv (argv[0] the program) by the GNU conventions: options before,
// between or after the names, "--" ends them, long options may be
// abbreviated.
CommandLine ParseCommandLine(int argc, char** argv);

// What --help prints.
std::string HelpText();

// The forms of the command line, one a line, as --help begins with them.
std::string_view UsageSynopsis();

// The options as the manual page's OPTIONS list them: one roff paragraph
// (.TP) each, from the same table as --help.
std::string ManualOptions();

// What --version prints: the version, then the copyright and licence.
std::string VersionText();

// A name as it may be shown in a message on the terminal: UTF-8 as it
// stands; control characters (C0, DEL and C1) and bytes that are not UTF-8
// as \xHH, so that none reaches the terminal raw; the characters that
// reorder or break a line (Unicode's format characters, U+2028, U+2029) as
// \u{202e}.
std::string ShownName(std::string_view arg);

}  // namespace ui
