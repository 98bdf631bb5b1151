// SPDX-License-Identifier: MIT
#include "ui/command_line_options.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/module_names.hpp"
#include "platform/core/ascii.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/name_limit.hpp"
#include "ui/version.hpp"

namespace ui {
namespace {

// getopt_long's value for each name, given as it comes.
constexpr int kName = 1;

// getopt_long's value for each option: its letter where it has one.
enum OptionId : int {
    OptionCheck = 256,
    OptionList,
    OptionLoadName,
    OptionNoSwap,
    OptionVersion,
    OptionVerbose = 'v',
    OptionHelp = 'h',
};

struct OptionSpec {
    const char* long_name;
    char letter;           // 0: none
    const char* argument;  // nullptr: none
    const char* help;      // one line of --help
    const char* manual;    // the manual page's paragraph, in roff
    int id;
};

// Every option, in the order --help and the manual page list them: the one
// place that names an option, its argument, its help and its manual text.
constexpr std::array<OptionSpec, 7> kOptionTable{{
    {"check", 0, nullptr, "compare MODULE with what would be written; write nothing",
     R"roff(compare
.I module
with the module that would be written, reading no more of it than that
module's size and one byte, and write nothing: exit 0 when they are equal;
exit 1 when
.I module
differs, naming the first line that differs
.RI (\(lqxpklink:\  module " is out of date (line 12 differs)" \(rq,
a shorter
.I module
differing at the line after its last), or is missing
.RI (\(lqxpklink:\  module " does not exist" \(rq);
exit 2 when it cannot check (a usage error or a failure).
)roff",
     OptionCheck},
    {"list", 0, nullptr, "list BINARY's routines, return types from PROTOTYPES",
     R"roff(print the routine table of
.I binary
on standard output, one routine a line, as the module's global map
declares it without its indent and its \(lq,C\(rq; the return types are
looked up in
.IR prototypes ,
and without it a function shows \(lq,?\(rq.
Nothing is written.
)roff",
     OptionList},
    {"load-name", 0, "NAME", "the binary's name in the module (at most 64 characters)",
     R"roff(the name the module carries for the binary instead of
.IR binary ,
at most 64 characters; its base name, which follows INIT_, must not hold a
blank or one of \(aq " ( ) , !.
)roff",
     OptionLoadName},
    {"no-swap", 0, nullptr, "do not let the glue library swap the binary's code out",
     R"roff(do not let the glue library swap the binary's code out of memory, as the
cleared check box
.B Allow BIN Code To Swap
on the form; by default swapping is allowed.
)roff",
     OptionNoSwap},
    {"verbose", 'v', nullptr, "write each progress line to standard error",
     R"roff(write the progress lines to standard error: the number of routines, then
for each routine of the binary's table its name, its number of parameters
and one line per parameter type, as the form's progress list shows them.
They echo the table as it is read, so a function shows as a routine like
any other.
The lines are buffered and may come in bursts; lines that cannot be
written are dropped, and the generation goes on.
)roff",
     OptionVerbose},
    {"help", 'h', nullptr, "show this help and exit",
     R"roff(print the usage, the options and the exit status on standard output and
exit.
)roff",
     OptionHelp},
    {"version", 0, nullptr, "show the version and exit",
     R"roff(print
.RB \(lq "xpklink @PROJECT_VERSION@" \(rq,
the copyright and the licence on standard output and exit.
)roff",
     OptionVersion},
}};

// The forms of the command line, as --help, the README and the manual page's
// synopsis show them.
constexpr std::string_view kSynopsis =
    "xpklink [--no-swap] [--load-name NAME] [-v] BINARY PROTOTYPES MODULE\n"
    "xpklink --check [--no-swap] [--load-name NAME] BINARY PROTOTYPES MODULE\n"
    "xpklink --list BINARY [PROTOTYPES]\n"
    "xpklink -h | --help | --version\n";

// How --help says that a name as typed becomes a host name. On Windows the
// name reaches the system as it stands, its drive letter included ("C:X.QRN"
// is X.QRN in the current folder of drive C); elsewhere the drive is dropped.
#ifdef _WIN32
constexpr std::string_view kNameForms = "(\\ or /, C: names drive C, case does not matter)";
#else
constexpr std::string_view kNameForms =
    "(\\ or /, a drive prefix is ignored, case does not matter)";
#endif

// Text for roff: each '-' as "\-", the minus sign that man pages use in
// options so that they can be searched for and copied.
std::string RoffDashes(std::string_view text) {
    std::string roff;
    for (const char c : text) {
        if (c == '-')
            roff += '\\';
        roff += c;
    }
    return roff;
}

const OptionSpec* SpecOf(int id) {
    for (const OptionSpec& spec : kOptionTable) {
        if (spec.id == id)
            return &spec;
    }
    return nullptr;
}

// getopt_long's tables, made from the option table. The short options begin
// with '-', so that each name comes back in its place (as 1) and an option
// after the names is still an option whatever POSIXLY_CORRECT says, then ':'
// so that a missing argument is told from an unknown option.
struct GetoptTables {
    std::vector<option> options;
    std::string letters = "-:";

    GetoptTables() {
        for (const OptionSpec& spec : kOptionTable) {
            const int has_arg = spec.argument != nullptr ? required_argument : no_argument;
            options.push_back({spec.long_name, has_arg, nullptr, spec.id});
            if (spec.letter != 0) {
                letters += spec.letter;
                if (spec.argument != nullptr)
                    letters += ':';
            }
        }
        options.push_back({nullptr, 0, nullptr, 0});
    }
};

// C0 controls, DEL and the C1 controls.
bool IsControl(char32_t ch) {
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// The characters that reorder or break a line where they stand: Unicode's
// format characters (category Cf, as of Unicode 15.1: bidirectional
// overrides and isolates, zero-width and invisible characters, tags) and the
// line and paragraph separators U+2028 and U+2029. A name holding U+202E
// would show its end backwards, and the message around it with it.
bool IsFormatOrSeparator(char32_t ch) {
    struct Range {
        char32_t first, last;
    };
    static constexpr std::array<Range, 21> kRanges{{
        {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
        {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    }};
    return std::any_of(kRanges.begin(), kRanges.end(),
                       [ch](const Range& r) { return ch >= r.first && ch <= r.last; });
}

std::string CodePoint(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "\\u{%x}", static_cast<unsigned>(ch));
    return text;
}

std::string Hex(unsigned char byte) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", byte);
    return text;
}

// Why a name cannot be taken, or nullopt; the name then becomes the code
// page 437 bytes the form would hold for it.
std::optional<std::string> NameError(std::string_view arg, std::string_view role) {
    if (arg.empty())
        return "an empty name for " + std::string(role);
    bool control = false;
    for (std::size_t i = 0; i < arg.size();) {
        const std::optional<char32_t> ch = platform::DecodeUtf8(arg, i);
        if (!ch)
            return "the name '" + ShownName(arg) + "' is not valid UTF-8";
        control = control || IsControl(*ch);
    }
    // A control character would stand in the module's text as it is.
    if (control)
        return "the name '" + ShownName(arg) + "' holds a control character";
    if (!platform::Utf8ToCp437(arg))
        return "the name '" + ShownName(arg) + "' holds a character that code page 437 lacks";
    return std::nullopt;
}

// What getopt_long refused, in the words of the GNU tools. An unknown long
// option leaves optopt 0; a long option given an argument it does not take
// leaves its value; anything else is an unknown short option.
std::string OptionError(int result, int argc, char** argv) {
    const char* last = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    const bool long_form = std::strncmp(last, "--", 2) == 0;
    const OptionSpec* spec = SpecOf(optopt);
    if (result == ':') {
        if (long_form && spec != nullptr)
            return "option '--" + std::string(spec->long_name) + "' requires an argument";
        return "option requires an argument -- '" + ShownName(std::string(1, optopt)) + "'";
    }
    if (optopt == 0) {
        const std::string_view typed(last);
        const std::string_view name = typed.substr(0, typed.find('='));
        int matches = 0;
        for (const OptionSpec& o : kOptionTable) {
            const std::string full = std::string("--") + o.long_name;
            matches += name.size() > 2 && full.compare(0, name.size(), name) == 0;
        }
        if (matches > 1)
            return "option '" + ShownName(name) + "' is ambiguous";
        return "unrecognized option '" + ShownName(typed) + "'";
    }
    if (spec != nullptr && long_form)
        return "option '--" + std::string(spec->long_name) + "' doesn't allow an argument";
    return "invalid option -- '" + ShownName(std::string(1, static_cast<char>(optopt))) + "'";
}

// The names an action takes, for the messages about them.
constexpr std::array<const char*, 3> kRoles{"BINARY", "PROTOTYPES", "MODULE"};

}  // namespace

std::string ShownName(std::string_view arg) {
    std::string shown;
    for (std::size_t i = 0; i < arg.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> ch = platform::DecodeUtf8(arg, i);
        if (!ch) {
            shown += Hex(static_cast<unsigned char>(arg[i++]));
        } else if (IsControl(*ch)) {
            for (std::size_t k = start; k < i; ++k)
                shown += Hex(static_cast<unsigned char>(arg[k]));
        } else if (IsFormatOrSeparator(*ch)) {
            shown += CodePoint(*ch);
        } else {
            shown.append(arg, start, i - start);
        }
    }
    return shown;
}

CommandLine ParseCommandLine(int argc, char** argv) {
    const GetoptTables tables;
    Options options;
    bool load_name_given = false;
    std::string load_name_arg;  // as typed, for a message
    bool swap_given = false;
    bool check = false;
    bool list = false;
    std::vector<const char*> names;  // as typed
    opterr = 0;                      // the messages below, in one line each
    optind = 0;  // 0, not 1: getopt_long reads the letters' first characters afresh
    for (int result; (result = getopt_long(argc, argv, tables.letters.c_str(),
                                           tables.options.data(), nullptr)) != -1;) {
        switch (result) {
            case kName:
                names.push_back(optarg);
                break;
            case OptionVerbose:
                options.verbose = true;
                break;
            case OptionNoSwap:
                options.allow_swap = 0;
                swap_given = true;
                break;
            case OptionLoadName:
                if (const auto error = NameError(optarg, "--load-name"))
                    return UsageError{*error};
                load_name_arg = optarg;
                options.load_name = *platform::Utf8ToCp437(optarg);
                if (!engine::IsValidBinaryFileName(options.load_name)) {
                    return UsageError{"the load name '" + ShownName(optarg) +
                                      "' cannot name the INIT_ procedure: its base name holds "
                                      "a blank or one of ' \" ( ) , !"};
                }
                load_name_given = true;
                break;
            case OptionCheck:
                check = true;
                break;
            case OptionList:
                list = true;
                break;
            case OptionHelp:
                return ShowHelp{};
            case OptionVersion:
                return ShowVersion{};
            default:
                return UsageError{OptionError(result, argc, argv)};
        }
    }
    if (check && list)
        return UsageError{"--check and --list cannot be used together"};
    if (list && (swap_given || load_name_given))
        return UsageError{std::string(swap_given ? "--no-swap" : "--load-name") +
                          " does not go with --list"};
    options.action = check ? Action::Check : list ? Action::List : Action::Generate;

    // What follows "--" is names only.
    names.insert(names.end(), argv + optind, argv + argc);
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count; ++i) {
        const char* role = i < 3 ? kRoles[i] : "a name";
        if (const auto error = NameError(names[i], role))
            return UsageError{*error};
        // The module is a file and the inputs must be files: "-" names
        // neither standard input nor output here.
        if (std::string_view(names[i]) == "-") {
            return UsageError{"'-' cannot be " + std::string(role) +
                              ": xpklink reads and writes files only (a file named - is ./-)"};
        }
        options.names.push_back(*platform::Utf8ToCp437(names[i]));
    }
    if (options.action == Action::List) {
        if (count < 1 || count > 2) {
            return UsageError{"--list expects BINARY [PROTOTYPES], but got " +
                              std::to_string(count) + " names"};
        }
        return options;
    }
    if (count != 3) {
        return UsageError{"expected three names, BINARY PROTOTYPES MODULE, but got " +
                          std::to_string(count)};
    }
    // The module carries the binary's name where the form's field holds it,
    // and no more than the field takes; a host path may be longer.
    const std::string limit = std::to_string(platform::kMaxNameLength);
    if (load_name_given && options.load_name.size() > platform::kMaxNameLength) {
        return UsageError{"the load name '" + ShownName(load_name_arg) + "' is longer than " +
                          limit + " characters"};
    }
    if (!load_name_given && options.names[0].size() > platform::kMaxNameLength) {
        return UsageError{"BINARY '" + ShownName(names[0]) + "' is longer than the " + limit +
                          " characters the module carries; give the name to carry with "
                          "--load-name NAME"};
    }
    return options;
}

std::string_view UsageSynopsis() {
    return kSynopsis;
}

std::string ManualOptions() {
    std::string roff;
    for (const OptionSpec& spec : kOptionTable) {
        const std::string long_form = RoffDashes(std::string("--") + spec.long_name);
        roff += ".TP\n";
        if (spec.argument != nullptr) {
            // In lower case, as man pages write an option's argument.
            std::string argument = spec.argument;
            for (char& c : argument)
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            roff += ".BI ";
            if (spec.letter != 0)
                roff += RoffDashes(std::string("\"-") + spec.letter + ", ");
            roff += long_form + " \" " + argument + "\"\n";
        } else if (spec.letter != 0) {
            roff +=
                ".BR " + RoffDashes(std::string("-") + spec.letter) + " \", \" " + long_form + "\n";
        } else {
            roff += ".B " + long_form + "\n";
        }
        roff += spec.manual;
    }
    return roff;
}

std::string HelpText() {
    std::string text = "Usage: xpklink\n";
    for (std::size_t start = 0, end; (end = kSynopsis.find('\n', start)) != std::string_view::npos;
         start = end + 1)
        text.append("       ").append(kSynopsis, start, end + 1 - start);
    text +=
        "\n"
        "Without arguments, xpklink opens its form in the terminal. With three names\n"
        "it writes, without a screen, the Quorlin 3.0 interface source MODULE for the\n"
        "XPK binary BINARY, taking the return types of its functions from the\n"
        "Quorlin 2.1 prototype file PROTOTYPES. An existing MODULE is replaced only\n"
        "once the new one is complete. Names are host paths of any length and may be\n"
        "written DOS-style ";
    text += kNameForms;
    text +=
        ".\n"
        "The module carries the binary's name as given, which must fit the form's 64\n"
        "characters; --load-name NAME makes it carry NAME instead.\n"
        "\n"
        "Options:\n";
    for (const OptionSpec& spec : kOptionTable) {
        std::string left = spec.letter != 0 ? std::string("  -") + spec.letter + ", " : "      ";
        left += std::string("--") + spec.long_name;
        if (spec.argument != nullptr)
            left += std::string(" ") + spec.argument;
        left.resize(24, ' ');
        text += left + spec.help + "\n";
    }
    text +=
        "\n"
        "Exit status: 0 the module is written, or is up to date (--check), or listed;\n"
        "1 a failure, or the module is out of date or missing (--check); the message\n"
        "is on standard error, and every file is as it was; 2 a usage error, or\n"
        "--check could not check.\n"
        "\n"
        "Examples:\n"
        "  xpklink CLOCK.BIN CLOCK.CPY CLOCKLNK.QRN\n"
        "  xpklink --load-name CLOCK.BIN /src/CLOCK.BIN /src/CLOCK.CPY CLOCKLNK.QRN\n"
        "  xpklink --check CLOCK.BIN CLOCK.CPY CLOCKLNK.QRN\n"
        "  xpklink --list CLOCK.BIN CLOCK.CPY\n";
    return text;
}

std::string VersionText() {
    return "xpklink " XPKLINK_VERSION
           "\n"
           "Copyright (C) 2026 The xpklink developers\n"
           "License MIT: <https://opensource.org/licenses/MIT>.\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace ui
