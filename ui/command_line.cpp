// SPDX-License-Identifier: MIT
#include "ui/command_line.hpp"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.hpp"
#include "engine/messages.hpp"
#include "platform/core/ascii.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/name_limit.hpp"
#include "platform/core/program_exit.hpp"
#include "platform/core/signal_cleanup.hpp"
#include "ui/version.hpp"

namespace ui {
namespace {

constexpr char kUsage[] =
    "Usage: xpklink\n"
    "       xpklink [--no-swap] [-v] BINARY PROTOTYPES MODULE\n"
    "       xpklink --help | --version\n"
    "\n"
    "Without arguments, xpklink opens its form in the terminal. With three names\n"
    "it writes, without a screen, the Quorlin 3.0 interface source MODULE for the\n"
    "XPK binary BINARY, taking the return types of its functions from the\n"
    "Quorlin 2.1 prototype file PROTOTYPES. An existing MODULE is replaced only\n"
    "once the new one is complete. Names may be written DOS-style (\\ or /,\n"
    "a drive prefix is ignored, case does not matter) and hold at most 64\n"
    "characters.\n"
    "\n"
    "Options:\n"
    "      --no-swap   do not let the glue library swap the binary's code out\n"
    "  -v, --verbose   write each progress line to standard error\n"
    "      --help      show this help and exit\n"
    "      --version   show the version and exit\n"
    "\n"
    "Exit status: 0 the module is written; 1 the generation failed (the message\n"
    "is on standard error, and every file is as it was); 2 a usage error.\n"
    "\n"
    "Example:\n"
    "  xpklink CLOCK.BIN CLOCK.CPY CLOCKLNK.QRN\n";

// The engine's two ways to the user, without a screen: progress lines go to
// standard error when asked for, a halt window's text goes there as one
// "xpklink: " line.
class StderrChannel final : public engine::UserChannel {
  public:
    explicit StderrChannel(bool verbose) : verbose_(verbose) {}

    void AddProgressLine(const char* text, std::size_t length) override {
        if (verbose_)
            print(OneLine({text, length}));
    }
    bool wantsProgressLines() const override { return verbose_; }
    void showHaltWindow(const char* text, std::size_t length) override {
        print("xpklink: " + OneLine({text, length}));
    }

    static void print(std::string line) {
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
    }

  private:
    bool verbose_;
};

int UsageError(const std::string& what) {
    std::fprintf(stderr, "xpklink: %s\nTry 'xpklink --help'.\n", what.c_str());
    return kExitUsage;
}

// An argument as typed, for a message: bytes that would act on the terminal
// are shown as '?'.
std::string Shown(std::string_view arg) {
    std::string shown(arg);
    for (char& c : shown) {
        if (platform::IsControlCharacter(c))
            c = '?';
    }
    return shown;
}

// What getopt_long refused, in the words of the GNU tools. An unknown long
// option leaves optopt 0; a long option given an argument it does not take
// leaves its value; anything else is an unknown short option.
std::string OptionError(int argc, char** argv, const option* options) {
    const char* last = optind > 0 && optind <= argc ? argv[optind - 1] : "";
    if (optopt == 0) {
        const std::string_view typed(last);
        const std::string_view name = typed.substr(0, typed.find('='));
        int matches = 0;
        for (const option* o = options; o->name; ++o) {
            const std::string full = std::string("--") + o->name;
            matches += name.size() > 2 && full.compare(0, name.size(), name) == 0;
        }
        if (matches > 1)
            return "option '" + Shown(name) + "' is ambiguous";
        return "unrecognized option '" + Shown(typed) + "'";
    }
    for (const option* o = options; o->name; ++o) {
        if (o->val == optopt && std::strncmp(last, "--", 2) == 0)
            return "option '--" + std::string(o->name) + "' doesn't allow an argument";
    }
    return "invalid option -- '" + Shown(std::string(1, static_cast<char>(optopt))) + "'";
}

// Prints the text on standard output; a failed write (a full disk, a closed
// pipe) is a failure like any other.
int PrintAndExit(const char* text) {
    std::fputs(text, stdout);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "xpklink: cannot write the standard output: %s\n",
                     std::strerror(errno));
        return kExitFailure;
    }
    return 0;
}

// A name as the user's shell hands it over (UTF-8) to the code page 437
// bytes that the form would hold for it, so that the module and the file on
// the host are those the form gives for the same name.
// A control character has no place in a name: it would stand in the
// module's text as it is.
std::optional<std::string> EngineName(const char* arg) {
    if (platform::HasControlCharacter(arg))
        return std::nullopt;
    return platform::Utf8ToCp437(arg);
}

}  // namespace

std::string OneLine(std::string_view halt_text) {
    std::string line;
    for (std::size_t i = 0; i < halt_text.size(); ++i) {
        const char c = halt_text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < halt_text.size() && halt_text[i + 1] == '\n')
                ++i;
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            if (!line.empty())
                line += ' ';
            continue;
        }
        line += (c == '\t') ? ' ' : c;
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    std::string utf8;
    for (const char c : line) {
        const auto byte = static_cast<std::uint8_t>(c);
        platform::AppendUtf8(utf8, byte == 0 ? U' ' : platform::Cp437ToUnicode(byte));
    }
    return utf8;
}

int RunCommandLine(int argc, char** argv) {
    enum { NoSwap = 256, Help, Version };
    static const option kOptions[] = {
        {"no-swap", no_argument, nullptr, NoSwap},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, Help},
        {"version", no_argument, nullptr, Version},
        {nullptr, 0, nullptr, 0},
    };

    bool verbose = false;
    std::uint8_t allow_swap = 1;
    opterr = 0;  // the messages below, in one line each
    optind = 1;
    while (true) {
        const int opt = getopt_long(argc, argv, "v", kOptions, nullptr);
        if (opt == -1)
            break;
        switch (opt) {
            case 'v':
                verbose = true;
                break;
            case NoSwap:
                allow_swap = 0;
                break;
            case Help:
                return PrintAndExit(kUsage);
            case Version:
                return PrintAndExit("xpklink " XPKLINK_VERSION "\n");
            default:
                return UsageError(OptionError(argc, argv, kOptions));
        }
    }

    std::vector<std::string> names;
    for (int i = optind; i < argc; ++i) {
        std::optional<std::string> name = EngineName(argv[i]);
        if (!name)
            return UsageError("the name '" + Shown(argv[i]) +
                              "' holds a control character or one that code page 437 lacks");
        if (name->size() > platform::kMaxNameLength)
            return UsageError("the name '" + OneLine(*name) + "' is longer than " +
                              std::to_string(platform::kMaxNameLength) + " characters");
        names.push_back(std::move(*name));
    }
    if (names.size() != 3)
        return UsageError("expected three names, BINARY PROTOTYPES MODULE, but got " +
                          std::to_string(names.size()));

    // The module is written to a temporary file first; a signal must not
    // leave it behind.
    platform::SignalCleanup signal_cleanup;
    StderrChannel channel(verbose);
    try {
        engine::ConversionEngine engine(channel);
        if (engine.GenerateInterfaceSource({names[0], names[1], names[2], allow_swap}))
            return kExitFailure;
    } catch (const platform::ProgramExit&) {
        // The engine ends the program only after its message.
        return kExitFailure;
    } catch (const std::bad_alloc&) {
        StderrChannel::print(
            "xpklink: " +
            std::string(engine::FormatMessage(engine::Message::InsufficientMemory).view()));
        return kExitFailure;
    }
    return 0;
}

}  // namespace ui
