// SPDX-License-Identifier: MIT
#include "ui/command_line.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/program_exit.hpp"
#include "platform/core/signal_cleanup.hpp"
#include "platform/core/system_reason.hpp"
#include "platform/core/write_all.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/input_file.hpp"

namespace ui {
namespace {

bool IsVisibleAscii(char c) {
    return c > ' ' && c < 0x7F;
}

// Appends a halt window text as OneLine gives it.
void AppendOneLine(std::string& out, std::string_view halt_text) {
    // The usual case, a progress line of plain ASCII on one line, is taken
    // in the one look at its characters that finds where its trailing
    // blanks begin, and goes in at once.
    std::size_t plain = 0;
    std::size_t kept = 0;
    for (; plain < halt_text.size(); ++plain) {
        const char c = halt_text[plain];
        if (c != ' ' && !IsVisibleAscii(c))
            break;
        if (c != ' ')
            kept = plain + 1;
    }
    if (plain == halt_text.size()) {
        out.append(halt_text.data(), kept);
        return;
    }
    std::size_t blanks = 0;  // not written yet: they may end a line
    bool written = false;
    const char* at = halt_text.data();
    const char* const end = at + halt_text.size();
    while (at < end) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '\r' || byte == '\n') {
            if (byte == '\r' && at + 1 < end && at[1] == '\n')
                ++at;
            ++at;
            blanks = written ? 1 : 0;
            continue;
        }
        if (byte == ' ' || byte == '\t') {
            ++at;
            ++blanks;
            continue;
        }
        if (blanks > 0) {
            out.append(blanks, ' ');
            blanks = 0;
        }
        written = true;
        // A run of visible ASCII characters goes in at once: the progress
        // lines are made of little else.
        const char* const run = at;
        while (at != end && IsVisibleAscii(*at))
            ++at;
        if (at > run) {
            out.append(run, at);
            continue;
        }
        platform::AppendUtf8(out, byte == 0 ? U' ' : platform::Cp437ToUnicode(byte));
        ++at;
    }
}

// Standard error, buffered: the progress lines collect and go out in bursts
// of 64 KB, and whatever is held goes out before a message and at the end,
// so the order stays as the lines came.
class ErrorStream {
  public:
    ErrorStream() { buffer_.reserve(kBurst + 1024); }
    ErrorStream(const ErrorStream&) = delete;
    ErrorStream& operator=(const ErrorStream&) = delete;
    ~ErrorStream() { flush(); }

    // One line, as OneLine makes it.
    void progressLine(std::string_view halt_text) {
        AppendOneLine(buffer_, halt_text);
        buffer_ += '\n';
        if (buffer_.size() >= kBurst)
            flush();
    }
    // "xpklink: " and the text, at once.
    void message(std::string_view text) {
        buffer_ += "xpklink: ";
        buffer_ += text;
        buffer_ += '\n';
        flush();
    }
    void flush() {
        // Nowhere to report a failure to write standard error.
        if (!buffer_.empty())
            static_cast<void>(platform::WriteAll(STDERR_FILENO, buffer_));
        buffer_.clear();
    }

  private:
    static constexpr std::size_t kBurst = 64 * 1024;
    std::string buffer_;
};

// The engine's two ways to the user, without a screen: progress lines go to
// standard error when asked for; a halt window's text is kept, for the one
// case where the engine ends the program after showing it. Every other
// failure comes back from the engine, and is printed from there.
class StderrChannel final : public engine::UserChannel {
  public:
    StderrChannel(ErrorStream& errors, bool verbose) : errors_(errors), verbose_(verbose) {}

    void addProgressLine(const char* text, std::size_t length) override {
        if (verbose_)
            errors_.progressLine({text, length});
    }
    void showHaltWindow(const char* text, std::size_t length) override {
        halt_text_.assign(text, length);
    }
    bool wantsProgressLines() const override { return verbose_; }

    const std::string& haltText() const { return halt_text_; }

  private:
    ErrorStream& errors_;
    bool verbose_;
    std::string halt_text_;
};

// A failure as the command line reports it: where the parser stopped, as
// compilers write it, then the halt window's text, then the system's reason.
std::string Describe(const engine::Failure& failure, const Options& options) {
    std::string line;
    if (failure.line > 0 && !options.request.prototype_file_name.empty()) {
        AppendOneLine(line, options.request.prototype_file_name);
        line += ':' + std::to_string(failure.line) + ": ";
    }
    AppendOneLine(line, engine::FormatWholeMessage(failure.message, failure.first, failure.second));
    if (const std::string reason = failure.reason(); !reason.empty())
        line += " (" + reason + ")";
    return line;
}

// Prints the failure's line; the caller gives the exit status.
void Report(ErrorStream& errors, const engine::Failure& failure, const Options& options) {
    errors.message(Describe(failure, options));
}

void Report(ErrorStream& errors, engine::Message message, const std::string& name, int error = 0) {
    Report(errors, {.message = message, .first = name, .system_error = error}, {});
}

// Prints the text on standard output. A reader that went away (a closed
// pipe: `xpklink --list X.BIN | head -1`) has all it wanted, and the program
// ends quietly; any other failed write, or an output closed when the program
// started, is a failure.
int Print(ErrorStream& errors, bool output_open, std::string_view text) {
    int error = EBADF;
    if (output_open) {
        if (platform::WriteAll(STDOUT_FILENO, text))
            return 0;
        error = errno;
        if (error == EPIPE)
            return 0;
    }
    // The C library's errno on every system, so its own words: on Windows
    // SystemReason names the system's codes, which are other numbers.
    errors.message("cannot write the standard output (" + std::string(std::strerror(error)) + ")");
    return kExitFailure;
}

// One use of the engine, whose failures come back to be printed; the
// program's end after a message (Insufficient Memory in the parser) and
// lack of memory elsewhere are failures too, reported with failure_status.
template <typename Use>
int WithEngine(const Options& options, ErrorStream& errors, int failure_status, const Use& use) {
    StderrChannel channel(errors, options.verbose);
    try {
        engine::ConversionEngine engine(channel);
        return use(engine);
    } catch (const platform::ProgramExit&) {
        // The engine ends the program only after its message.
        std::string text;
        AppendOneLine(text, channel.haltText());
        errors.message(text);
        return failure_status;
    } catch (const std::bad_alloc&) {
        Report(errors, {engine::Message::InsufficientMemory}, options);
        return failure_status;
    }
}

int Generate(const Options& options, ErrorStream& errors) {
    // The module is written to a temporary file first; a signal must not
    // leave it behind.
    platform::SignalCleanup signal_cleanup;
    return WithEngine(options, errors, kExitFailure, [&](engine::ConversionEngine& engine) {
        if (const std::optional<engine::Failure> failure =
                engine.generateInterfaceSource(options.request)) {
            Report(errors, *failure, options);
            return kExitFailure;
        }
        return 0;
    });
}

// The start of the module on disk, up to `limit` bytes: enough to tell
// where it differs from a module of limit - 1 bytes, however large the file.
// No bytes, and the system's reason, when it cannot be read.
struct ModuleOnDisk {
    std::optional<std::string> bytes;
    int error = 0;
};

ModuleOnDisk ReadModule(const std::string& name, std::size_t limit) {
    platform::InputFile file = platform::InputFile::open(platform::HostPath(name));
    if (!file.isOpen())
        return {std::nullopt, file.error()};
    std::string bytes;
    const platform::ReadStatus read = file.readUpTo(bytes, limit);
    if (!read.done())
        return {std::nullopt, read.system_error};
    return {std::move(bytes), 0};
}

// The line, from 1, where the module on disk first differs from the one that
// would be written, counted as an editor counts: the lines the two share
// whole, plus one. A module on disk that stops at a line's end differs at the
// line after its last. The shared part is the new module's text, whose lines
// all end in CR LF, so its line feeds count its lines.
std::size_t FirstLineThatDiffers(std::string_view expected, std::string_view on_disk) {
    const auto shared =
        std::mismatch(expected.begin(), expected.end(), on_disk.begin(), on_disk.end()).first;
    return 1 + static_cast<std::size_t>(std::count(expected.begin(), shared, '\n'));
}

int Check(const Options& options, ErrorStream& errors) {
    return WithEngine(options, errors, kExitCannotCheck, [&](engine::ConversionEngine& engine) {
        const engine::Result<std::string> module = engine.buildModule(options.request);
        if (!module.ok()) {
            Report(errors, module.failure(), options);
            return kExitCannotCheck;
        }
        const std::string& expected = module.value();
        const std::string& name = options.request.source_file_name;
        const ModuleOnDisk on_disk = ReadModule(name, expected.size() + 1);
        if (!on_disk.bytes && platform::IsMissingFile(on_disk.error)) {
            Report(errors, engine::Message::ModuleDoesNotExist, name);
            return kExitFailure;
        }
        if (!on_disk.bytes) {
            Report(errors, engine::Message::CouldNotOpenForReading, name, on_disk.error);
            return kExitCannotCheck;
        }
        if (*on_disk.bytes != expected) {
            std::string line;
            AppendOneLine(line,
                          engine::FormatWholeMessage(engine::Message::ModuleIsOutOfDate, name));
            line += " (line " + std::to_string(FirstLineThatDiffers(expected, *on_disk.bytes)) +
                    " differs)";
            errors.message(line);
            return kExitFailure;
        }
        return 0;
    });
}

int List(const Options& options, ErrorStream& errors, bool output_open) {
    std::optional<std::string_view> prototypes;
    if (!options.request.prototype_file_name.empty())
        prototypes = options.request.prototype_file_name;
    return WithEngine(options, errors, kExitFailure, [&](engine::ConversionEngine& engine) {
        const engine::Result<std::vector<std::string>> listing =
            engine.listRoutines(options.request.binary_file_name, prototypes);
        if (!listing.ok()) {
            Report(errors, listing.failure(), options);
            return kExitFailure;
        }
        std::string text;
        for (const std::string& routine : listing.value()) {
            AppendOneLine(text, routine);
            text += '\n';
        }
        errors.flush();
        return Print(errors, output_open, text);
    });
}

int Run(const CommandLine& command_line, ErrorStream& errors, bool output_open) {
    if (const auto* usage = std::get_if<UsageError>(&command_line)) {
        errors.message(usage->text + "\nTry 'xpklink --help'.");
        return kExitUsage;
    }
    const Options& options = std::get<Options>(command_line);
    switch (options.action) {
        case Action::Generate:
            return Generate(options, errors);
        case Action::Check:
            return Check(options, errors);
        case Action::List:
            return List(options, errors, output_open);
        case Action::Help:
            return Print(errors, output_open, HelpText());
        case Action::Version:
            return Print(errors, output_open, VersionText());
    }
    return kExitFailure;
}

}  // namespace

std::string OneLine(std::string_view halt_text) {
    std::string line;
    AppendOneLine(line, halt_text);
    return line;
}

bool StandardOutputIsOpen() {
    struct stat st;
    return ::fstat(STDOUT_FILENO, &st) == 0 || errno != EBADF;
}

int RunCommandLine(const CommandLine& command_line, bool output_open) {
    ErrorStream errors;
    const int status = Run(command_line, errors, output_open);
    errors.flush();
    return status;
}

}  // namespace ui
