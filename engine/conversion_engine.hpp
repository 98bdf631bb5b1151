// SPDX-License-Identifier: MIT
#pragma once
// The conversion engine's entry point: from a ConversionRequest to the
// finished interface source module.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/failure.hpp"
#include "engine/routine_tables.hpp"

namespace platform {
class InputFile;
}

namespace engine {

// What a generation or --check is asked for: the three names (the form's
// fields clipped of trailing blanks, an empty name allowed; the command
// line's host paths of any length), the swap flag, and the binary's name as
// the module carries it. The engine keeps a copy of the latest request.
struct ConversionRequest {
    std::string binary_file_name;
    std::string prototype_file_name;
    std::string source_file_name;
    std::uint8_t allow_swap = 1;
    // The binary's name as the module carries it (BININIT and INIT_); empty:
    // binary_file_name. Messages name binary_file_name.
    std::string load_name = {};

    const std::string& carriedName() const {
        return load_name.empty() ? binary_file_name : load_name;
    }
};

// The two ways the engine reaches the user, supplied by the caller.
class UserChannel {
  public:
    // Appends one line to the progress list and shows it at once.
    virtual void addProgressLine(const char* text, std::size_t length) = 0;
    // False when nobody reads the progress lines: the engine then does not
    // even format them. True by default.
    virtual bool wantsProgressLines() const { return true; }
    // Shows a message in the halt window and returns when the user chooses
    // Continue. Halt ends the program by throwing out of this call
    // (platform::ProgramExit); the engine closes its files and removes its
    // temporary file as the exception passes.
    virtual void showHaltWindow(const char* text, std::size_t length) = 0;
    // Called between the pieces of a long input, between the phases of a
    // generation and before the finished module is put in place, so that the
    // user can end the program (Ctrl-C) while a long generation runs. It may
    // end the program by throwing platform::ProgramExit, as Halt does, or by
    // a signal; either way the old module stays. Nothing by default.
    virtual void checkForInterrupt() {}

  protected:
    ~UserChannel() = default;
};

// The conversion engine for the whole run of the program. Each generation
// hands its routine tables from phase to phase as values; only the copy of
// the latest request stays between generations.
class ConversionEngine {
  public:
    explicit ConversionEngine(UserChannel& user) : user_(user) {}
    ConversionEngine(const ConversionEngine&) = delete;
    ConversionEngine& operator=(const ConversionEngine&) = delete;

    // Runs one generation; returns the failure it showed, nullopt when the module
    // was written.
    std::optional<Failure> generateInterfaceSource(const ConversionRequest& request);
    // Reads and parses the inputs and builds the module's bytes in memory with the
    // same checks and messages, but creates and writes nothing (for --check).
    Result<std::string> buildModule(const ConversionRequest& request);
    // The binary's routine table, one routine a line, as the module's global
    // map declares it without the indent and the ",C":
    // "SETALARM(SHORT,*STRING)", "DAYNUM(*STRING),LONG". The return types
    // are looked up in the prototype file; without one a function shows "?"
    // for its type ("TICKS(),?"). Reads the inputs as a generation does, with
    // the same checks and messages, and writes nothing.
    Result<std::vector<std::string>> listRoutines(
        std::string_view binary_file_name, std::optional<std::string_view> prototype_file_name);

  private:
    // Shows the failure in the halt window and gives it back.
    Failure show(Failure failure);
    // Takes the request of a generation or of --check: refuses a binary
    // name that would break the module, then opens the inputs; the failure
    // it showed.
    std::optional<Failure> start(const ConversionRequest& request, platform::InputFile& binary,
                                 platform::InputFile& prototype);
    // Opens one input by its name as typed; the failure it showed.
    std::optional<Failure> openInput(platform::InputFile& file, const std::string& name);
    // Opens the binary and the prototype file; the failure it showed.
    std::optional<Failure> openInputs(platform::InputFile& binary, platform::InputFile& prototype);
    // From the open inputs to the module's bytes: both inputs read, the
    // phases run, the module made. Shows every failure that it meets. The
    // files are closed as they are done with.
    Result<std::string> makeModule(platform::InputFile& binary, platform::InputFile& prototype);
    // The phases of makeModule, each closing its input when done with it.
    Result<RoutineList> readRoutines(platform::InputFile& binary);
    Result<InterfaceList> readInterfaces(platform::InputFile& prototype,
                                         const RoutineList& routines);

    UserChannel& user_;
    ConversionRequest request_;
};

}  // namespace engine
