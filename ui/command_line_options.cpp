// SPDX-License-Identifier: MIT
#include "ui/command_line_options.hpp"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/module_names.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/name_limit.hpp"
#include "platform/core/shown_name.hpp"
#include "ui/version.hpp"

namespace ui {
namespace {

// The forms of the command line, as the synopsis shows them, one a line.
enum Form : unsigned {
    GenerateForm = 1,
    CheckForm = 2,
    ListForm = 4,
    InfoForm = 8,  // the help and the version
};

struct FormRow {
    Form form;
    std::string_view names;  // the names it takes, "[...]" where they may be left out
};

constexpr std::array<FormRow, 4> kForms{{
    {GenerateForm, "BINARY PROTOTYPES MODULE"},
    {CheckForm, "BINARY PROTOTYPES MODULE"},
    {ListForm, "BINARY [PROTOTYPES]"},
    {InfoForm, ""},
}};

Form FormOf(Action action) {
    switch (action) {
        case Action::Generate:
            return GenerateForm;
        case Action::Check:
            return CheckForm;
        case Action::List:
            return ListForm;
        case Action::Help:
        case Action::Version:
            break;
    }
    return InfoForm;
}

// How an option stands in the synopsis of its forms.
enum class Usage {
    Optional,     // "[--no-swap]"
    Selects,      // "--check": the option that makes the form
    Alternative,  // "-h | --help | --version": one of the form's options
};

// What an option sets; an error text when its argument cannot be taken.
using Setter = std::optional<std::string> (*)(Options& options, const char* argument);

struct OptionRow {
    const char* long_name;
    char letter;              // 0: none
    const char* argument;     // nullptr: none
    std::string_view help;    // one line of --help
    std::string_view manual;  // the manual page's paragraph, in roff
    Usage usage;
    unsigned shown_in;    // the forms whose synopsis shows it
    unsigned given_with;  // the forms it may be given with
    Setter set;
};

// Why a name cannot be taken, or nullopt; the name then becomes the code
// page 437 bytes the form would hold for it.
std::optional<std::string> NameError(std::string_view arg, std::string_view role) {
    if (arg.empty())
        return "an empty name for " + std::string(role);
    bool control = false;
    for (std::size_t i = 0; i < arg.size();) {
        const std::optional<char32_t> ch = platform::DecodeUtf8(arg, i);
        if (!ch)
            return "the name '" + platform::ShownName(arg) + "' is not valid UTF-8";
        control = control || platform::IsControlCodePoint(*ch);
    }
    // A control character would stand in the module's text as it is.
    if (control)
        return "the name '" + platform::ShownName(arg) + "' holds a control character";
    if (!platform::Utf8ToCp437(arg))
        return "the name '" + platform::ShownName(arg) +
               "' holds a character that code page 437 lacks";
    return std::nullopt;
}

std::optional<std::string> SetLoadName(Options& options, const char* argument) {
    if (auto error = NameError(argument, "--load-name"))
        return error;
    std::string name = *platform::Utf8ToCp437(argument);
    // The module carries the name where the form's field holds it, and no
    // more than the field takes.
    if (name.size() > platform::kMaxNameLength)
        return "the load name '" + platform::ShownName(argument) + "' is longer than " +
               std::to_string(platform::kMaxNameLength) + " characters";
    if (!engine::IsValidBinaryFileName(name)) {
        return "the load name '" + platform::ShownName(argument) +
               "' cannot name the INIT_ procedure: its base name holds a blank or one of "
               "' \" ( ) , !";
    }
    options.request.load_name = std::move(name);
    return std::nullopt;
}

// Every option, in the order --help and the manual page list them and the
// synopsis shows them: the one place that names an option, its argument,
// its forms, what it sets, its help and its manual text.
constexpr std::array<OptionRow, 7> kOptionTable{{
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
     Usage::Selects, CheckForm, CheckForm,
     [](Options& o, const char*) -> std::optional<std::string> {
         o.action = Action::Check;
         return std::nullopt;
     }},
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
     Usage::Selects, ListForm, ListForm,
     [](Options& o, const char*) -> std::optional<std::string> {
         o.action = Action::List;
         return std::nullopt;
     }},
    {"no-swap", 0, nullptr, "do not let the glue library swap the binary's code out",
     R"roff(do not let the glue library swap the binary's code out of memory, as the
cleared check box
.RB \(lq "Allow BIN Code To Swap" \(rq
on the form; by default swapping is allowed.
)roff",
     Usage::Optional, GenerateForm | CheckForm, GenerateForm | CheckForm,
     [](Options& o, const char*) -> std::optional<std::string> {
         o.request.allow_swap = 0;
         return std::nullopt;
     }},
    {"load-name", 0, "NAME", "the binary's name in the module (at most 64 characters)",
     R"roff(the name the module carries for the binary instead of
.IR binary ,
at most 64 characters; its base name, which follows INIT_, must not hold a
blank or one of \(aq " ( ) , !.
)roff",
     Usage::Optional, GenerateForm | CheckForm, GenerateForm | CheckForm, SetLoadName},
    {"verbose", 'v', nullptr, "write each progress line to standard error",
     R"roff(write the progress lines to standard error: the number of routines, then
for each routine of the binary's table its name, its number of parameters
and one line per parameter type, as the form's progress list shows them.
They echo the table as it is read, so a function shows as a routine like
any other.
The lines are buffered and may come in bursts; lines that cannot be
written are dropped, and the generation goes on.
)roff",
     // Shown with the conversion only, taken with --check and --list too.
     Usage::Optional, GenerateForm, GenerateForm | CheckForm | ListForm,
     [](Options& o, const char*) -> std::optional<std::string> {
         o.verbose = true;
         return std::nullopt;
     }},
    {"help", 'h', nullptr, "show this help and exit",
     R"roff(print the usage, the options and the exit status on standard output and
exit.
)roff",
     Usage::Alternative, InfoForm, InfoForm,
     [](Options& o, const char*) -> std::optional<std::string> {
         o.action = Action::Help;
         return std::nullopt;
     }},
    {"version", 0, nullptr, "show the version and exit",
     R"roff(print
.RB \(lq "xpklink @PROJECT_VERSION@" \(rq,
the copyright and the licence on standard output and exit.
)roff",
     Usage::Alternative, InfoForm, InfoForm,
     [](Options& o, const char*) -> std::optional<std::string> {
         o.action = Action::Version;
         return std::nullopt;
     }},
}};

// getopt_long's value for each name, given as it comes.
constexpr int kName = 1;
// getopt_long's value for a long option: its row's index from here.
constexpr int kFirstRow = 256;

// The row of a value that getopt_long gives: a long option's, or the
// letter's; nullptr for any other.
const OptionRow* RowOf(int value) {
    if (value >= kFirstRow && value < kFirstRow + static_cast<int>(kOptionTable.size()))
        return &kOptionTable[static_cast<std::size_t>(value - kFirstRow)];
    for (const OptionRow& row : kOptionTable) {
        if (row.letter != 0 && row.letter == value)
            return &row;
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
        int value = kFirstRow;
        for (const OptionRow& row : kOptionTable) {
            const int has_arg = row.argument != nullptr ? required_argument : no_argument;
            options.push_back({row.long_name, has_arg, nullptr, value++});
            if (row.letter != 0) {
                letters += row.letter;
                if (row.argument != nullptr)
                    letters += ':';
            }
        }
        options.push_back({nullptr, 0, nullptr, 0});
    }
};

// What getopt_long refused, in the words of the GNU tools. An unknown long
// option leaves optopt 0; a long option given an argument it does not take
// leaves its value; anything else is an unknown short option.
std::string OptionError(int result, int argc, char** argv) {
    const char* last = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    const bool long_form = std::strncmp(last, "--", 2) == 0;
    const OptionRow* row = RowOf(optopt);
    if (result == ':') {
        if (long_form && row != nullptr)
            return "option '--" + std::string(row->long_name) + "' requires an argument";
        return "option requires an argument -- '" + platform::ShownName(std::string(1, optopt)) +
               "'";
    }
    if (optopt == 0) {
        const std::string_view typed(last);
        const std::string_view name = typed.substr(0, typed.find('='));
        int matches = 0;
        for (const OptionRow& o : kOptionTable) {
            const std::string full = std::string("--") + o.long_name;
            matches += name.size() > 2 && full.compare(0, name.size(), name) == 0;
        }
        if (matches > 1)
            return "option '" + platform::ShownName(name) + "' is ambiguous";
        return "unrecognized option '" + platform::ShownName(typed) + "'";
    }
    if (row != nullptr && long_form)
        return "option '--" + std::string(row->long_name) + "' doesn't allow an argument";
    return "invalid option -- '" + platform::ShownName(std::string(1, static_cast<char>(optopt))) +
           "'";
}

// The option that makes the form, if one does.
const OptionRow* SelectorOf(Form form) {
    for (const OptionRow& row : kOptionTable) {
        if (row.usage == Usage::Selects && (row.shown_in & form) != 0)
            return &row;
    }
    return nullptr;
}

// An option given with a form it does not go with.
std::string MisplacedOption(const OptionRow& row, Form form) {
    const OptionRow* selector = SelectorOf(form);
    const std::string form_option =
        selector != nullptr ? std::string("--") + selector->long_name : "the conversion";
    if (row.usage == Usage::Selects && selector != nullptr) {
        // Two forms' options: named in the table's order.
        const bool first = &row < selector;
        return "--" + std::string(first ? row.long_name : selector->long_name) + " and --" +
               (first ? selector->long_name : row.long_name) + " cannot be used together";
    }
    return "--" + std::string(row.long_name) + " does not go with " + form_option;
}

// The names an action takes, for the messages about them.
constexpr std::array<const char*, 3> kRoles{"BINARY", "PROTOTYPES", "MODULE"};

std::string* NameField(engine::ConversionRequest& request, std::size_t index) {
    std::string* fields[] = {&request.binary_file_name, &request.prototype_file_name,
                             &request.source_file_name};
    return fields[index];
}

// The names, checked and stored in the request as far as the form takes
// them; an error text when they cannot be.
std::optional<std::string> TakeNames(const std::vector<const char*>& names, Options& options) {
    const std::size_t count = names.size();
    for (std::size_t i = 0; i < count; ++i) {
        const char* role = i < kRoles.size() ? kRoles[i] : "a name";
        if (const auto error = NameError(names[i], role))
            return error;
        // The module is a file and the inputs must be files: "-" names
        // neither standard input nor output here.
        if (std::string_view(names[i]) == "-") {
            return "'-' cannot be " + std::string(role) +
                   ": xpklink reads and writes files only (a file named - is ./-)";
        }
    }
    if (options.action == Action::List) {
        if (count < 1 || count > 2)
            return "--list expects BINARY [PROTOTYPES], but got " + std::to_string(count) +
                   " names";
    } else if (count != 3) {
        return "expected three names, BINARY PROTOTYPES MODULE, but got " + std::to_string(count);
    }
    for (std::size_t i = 0; i < count; ++i)
        *NameField(options.request, i) = *platform::Utf8ToCp437(names[i]);
    // The module carries the binary's name where the form's field holds it,
    // and no more than the field takes; a host path may be longer.
    if (options.action != Action::List && options.request.load_name.empty() &&
        options.request.binary_file_name.size() > platform::kMaxNameLength) {
        return "BINARY '" + platform::ShownName(names[0]) + "' is longer than the " +
               std::to_string(platform::kMaxNameLength) +
               " characters the module carries; give the name to carry with --load-name NAME";
    }
    return std::nullopt;
}

// How --help says that a name as typed becomes a host name, where the form
// is and where the examples run. On Windows the name reaches the system as
// it stands, its drive letter included ("C:X.QRN" is X.QRN in the current
// folder of drive C); elsewhere the drive is dropped.
#ifdef _WIN32
constexpr std::string_view kNameForms = "(\\ or /, C: names drive C, case does not matter)";
constexpr std::string_view kScreen = "console";
constexpr std::string_view kExamples =
    "Examples, in the folder examples (the last one with the binary in C:\\src):\n"
    "  xpklink CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN\n"
    "  xpklink --check CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN\n"
    "  xpklink --list CALENDAR.BIN CALENDAR.CPY\n"
    "  xpklink --load-name CALENDAR.BIN C:\\src\\CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN\n";
#else
constexpr std::string_view kNameForms =
    "(\\ or /, a drive prefix is ignored, case does not matter)";
constexpr std::string_view kScreen = "terminal";
constexpr std::string_view kExamples =
    "Examples, in the folder examples of xpklink's source:\n"
    "  xpklink CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN\n"
    "  xpklink --check CALENDAR.BIN CALENDAR.CPY CALENDAR.QRN\n"
    "  xpklink --list CALENDAR.BIN CALENDAR.CPY\n"
    "  xpklink --load-name CALENDAR.BIN \"$PWD/CALENDAR.BIN\" CALENDAR.CPY CALENDAR.QRN\n";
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

// In lower case, as man pages write an option's argument and the names.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// How the synopsis writes an option: its letter if it has one, else its
// long name.
std::string ShortestSpelling(const OptionRow& row) {
    return row.letter != 0 ? std::string("-") + row.letter : std::string("--") + row.long_name;
}

// A form's words as --help and the README show it: "xpklink", the option
// that makes it, its other options, its names.
std::vector<std::string> FormWords(const FormRow& form) {
    std::vector<std::string> words{"xpklink"};
    for (const Usage usage : {Usage::Selects, Usage::Optional, Usage::Alternative}) {
        for (const OptionRow& row : kOptionTable) {
            if (row.usage != usage || (row.shown_in & form.form) == 0)
                continue;
            if (usage == Usage::Selects) {
                words.push_back(std::string("--") + row.long_name);
            } else if (usage == Usage::Optional) {
                std::string word = "[" + ShortestSpelling(row);
                if (row.argument != nullptr)
                    word += std::string(" ") + row.argument;
                words.push_back(word + "]");
            } else {
                if (words.size() > 1)
                    words.push_back("|");
                if (row.letter != 0) {
                    words.push_back(ShortestSpelling(row));
                    words.push_back("|");
                }
                words.push_back(std::string("--") + row.long_name);
            }
        }
    }
    for (std::size_t at = 0; at < form.names.size();) {
        const std::size_t end = std::min(form.names.find(' ', at), form.names.size());
        words.emplace_back(form.names.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// The width of --help's lines, and where a form goes on when it does not
// fit on its line: under its first word after "xpklink".
constexpr std::size_t kHelpWidth = 80;
constexpr std::string_view kUsageIndent = "       ";
constexpr std::size_t kContinuedIndent = kUsageIndent.size() + 8;

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
    const GetoptTables tables;
    Options options;
    std::array<bool, kOptionTable.size()> given{};
    std::vector<const char*> names;  // as typed
    opterr = 0;                      // the messages below, in one line each
    optind = 0;  // 0, not 1: getopt_long reads the letters' first characters afresh
    for (int result; (result = getopt_long(argc, argv, tables.letters.c_str(),
                                           tables.options.data(), nullptr)) != -1;) {
        if (result == kName) {
#ifdef _WIN32
            // As Windows programs take it; no file can be named "?" there.
            if (std::string_view(optarg) == "/?") {
                options.action = Action::Help;
                return options;
            }
#endif
            names.push_back(optarg);
            continue;
        }
        const OptionRow* row = RowOf(result);
        if (row == nullptr)
            return UsageError{OptionError(result, argc, argv)};
        if (const auto error = row->set(options, optarg))
            return UsageError{*error};
        given[static_cast<std::size_t>(row - kOptionTable.data())] = true;
        // The help and the version win over whatever else is given.
        if (FormOf(options.action) == InfoForm)
            return options;
    }
    const Form form = FormOf(options.action);
    for (std::size_t i = 0; i < kOptionTable.size(); ++i) {
        if (given[i] && (kOptionTable[i].given_with & form) == 0)
            return UsageError{MisplacedOption(kOptionTable[i], form)};
    }
    // What follows "--" is names only.
    names.insert(names.end(), argv + optind, argv + argc);
    if (const auto error = TakeNames(names, options))
        return UsageError{*error};
    return options;
}

std::string UsageSynopsis() {
    std::string text;
    for (const FormRow& form : kForms) {
        for (const std::string& word : FormWords(form))
            text += (text.empty() || text.back() == '\n' ? "" : " ") + word;
        text += '\n';
    }
    return text;
}

std::string HelpOptions() {
    std::string text;
    for (const OptionRow& row : kOptionTable) {
        std::string left = row.letter != 0 ? std::string("  -") + row.letter + ", " : "      ";
        left += std::string("--") + row.long_name;
        if (row.argument != nullptr)
            left += std::string(" ") + row.argument;
        left.resize(24, ' ');
        text += left;
        text += row.help;
        text += '\n';
    }
    return text;
}

std::string ManualSynopsis() {
    // Without arguments: the form.
    std::string roff = ".B xpklink\n";
    for (const FormRow& form : kForms) {
        roff += ".PP\n.B xpklink\n";
        std::string alternatives;
        for (const Usage usage : {Usage::Selects, Usage::Optional, Usage::Alternative}) {
            for (const OptionRow& row : kOptionTable) {
                if (row.usage != usage || (row.shown_in & form.form) == 0)
                    continue;
                const std::string long_form = RoffDashes(std::string("--") + row.long_name);
                if (usage == Usage::Selects) {
                    roff += ".B " + long_form + "\n";
                } else if (usage == Usage::Optional) {
                    roff += ".RB [ " + RoffDashes(ShortestSpelling(row));
                    if (row.argument != nullptr)
                        roff += "\n.IR " + Lower(row.argument);
                    roff += " ]\n";
                } else {
                    if (!alternatives.empty())
                        alternatives += " \" | \" ";
                    if (row.letter != 0)
                        alternatives += RoffDashes(ShortestSpelling(row)) + " \" | \" ";
                    alternatives += long_form;
                }
            }
        }
        if (!alternatives.empty())
            roff += ".BR " + alternatives + "\n";
        // The names in italics, those that may be left out in brackets.
        std::string plain;
        for (std::size_t at = 0; at < form.names.size();) {
            const std::size_t end = std::min(form.names.find(' ', at), form.names.size());
            const std::string_view name = form.names.substr(at, end - at);
            at = end + 1;
            if (name.front() != '[') {
                plain += (plain.empty() ? "" : " ") + Lower(name);
                continue;
            }
            if (!plain.empty())
                roff += ".I " + plain + "\n";
            plain.clear();
            roff += ".RI [ " + Lower(name.substr(1, name.size() - 2)) + " ]\n";
        }
        if (!plain.empty())
            roff += ".I " + plain + "\n";
    }
    return roff;
}

std::string ManualOptions() {
    std::string roff;
    for (const OptionRow& row : kOptionTable) {
        const std::string long_form = RoffDashes(std::string("--") + row.long_name);
        roff += ".TP\n";
        if (row.argument != nullptr) {
            roff += ".BI ";
            if (row.letter != 0)
                roff += RoffDashes(std::string("\"-") + row.letter + ", ");
            roff += long_form + " \" " + Lower(row.argument) + "\"\n";
        } else if (row.letter != 0) {
            roff +=
                ".BR " + RoffDashes(std::string("-") + row.letter) + " \", \" " + long_form + "\n";
        } else {
            roff += ".B " + long_form + "\n";
        }
        roff += row.manual;
    }
    return roff;
}

std::string HelpText() {
    std::string text = "Usage: xpklink\n";
    // Each form on a line of its own, going on under its first option where
    // it would not fit.
    for (const FormRow& form : kForms) {
        std::string line(kUsageIndent);
        bool first = true;
        for (const std::string& word : FormWords(form)) {
            if (!first && line.size() + 1 + word.size() > kHelpWidth) {
                text += line + '\n';
                line.assign(kContinuedIndent - 1, ' ');
            }
            line += (first ? "" : " ") + word;
            first = false;
        }
        text += line + '\n';
    }
    text += "\nWithout arguments, xpklink opens its form in the ";
    text += kScreen;
    text +=
        ". With three names\n"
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
    text += HelpOptions();
    text +=
        "\n"
        "Exit status: 0 the module is written, or is up to date (--check), or listed;\n"
        "1 a failure, or the module is out of date or missing (--check); the message\n"
        "is on standard error, and every file is as it was; 2 a usage error, or\n"
        "--check could not check.\n"
        "\n";
    text += kExamples;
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
