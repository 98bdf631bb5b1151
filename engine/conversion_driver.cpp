// SPDX-License-Identifier: MIT
// The conversion driver: one generation from the request to the finished
// module, or to its first failure, whose one message it shows.

#include <new>
#include <optional>

#include "engine/binary_reader.hpp"
#include "engine/conversion.hpp"
#include "engine/failure.hpp"
#include "engine/input_file.hpp"
#include "engine/output_file.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/source_generator.hpp"
#include "platform/core/name_limit.hpp"
#include "platform/core/program_exit.hpp"
#include "platform/files/host_path.hpp"

namespace engine {
namespace {

std::string Stored(std::string_view name) {
    // An empty view may carry no pointer at all.
    if (name.empty())
        return {};
    return std::string(name.substr(0, platform::kMaxNameLength));
}

const Failure kNoMemory{Message::InsufficientMemory};

}  // namespace

StoredRequest StoredRequest::from(const ConversionRequest& request) {
    return {Stored(request.BinaryFileName), Stored(request.PrototypeFileName),
            Stored(request.SourceFileName), request.AllowSwap, Stored(request.BinaryFileName)};
}

void ConversionEngine::show(const Failure& failure) {
    const MessageText text = failure.text();
    user_.showHaltWindow(text.data(), text.size());
}

// Every file below is closed, and the temporary module removed, by its owner
// on every way out, a thrown ProgramExit included. A failure to open a file
// is shown once the files opened before it are closed again; a phase's
// failure while the files stand open, as the phase meets it.
void ConversionEngine::GenerateInterfaceSource(const ConversionRequest& request) {
    request_ = StoredRequest::from(request);
    const StoredRequest& names = request_;

    InputFile binary = OpenForReading(platform::HostPath(names.BinaryFileName));
    if (!binary)
        return show({Message::CouldNotOpenForReading, names.BinaryFileName});
    InputFile prototype = OpenForReading(platform::HostPath(names.PrototypeFileName));
    if (!prototype) {
        binary.reset();
        return show({Message::CouldNotOpenForReading, names.PrototypeFileName});
    }
    // Writing the module over one of its inputs would lose that file.
    const std::string target = platform::HostPath(names.SourceFileName);
    if (NamesOpenFile(target, binary.get()) || NamesOpenFile(target, prototype.get())) {
        binary.reset();
        prototype.reset();
        return show({Message::IsOneOfTheInputFiles, names.SourceFileName});
    }
    OutputFile output;
    if (!output.create(target)) {
        binary.reset();
        prototype.reset();
        return show({Message::CouldNotOpenForWriting, names.SourceFileName});
    }

    // Lack of memory anywhere in a phase is the one message, the old module
    // kept; after the parser's the program ends.
    std::optional<Result<RoutineList>> routines;
    try {
        routines.emplace(ReadBinaryModule(binary.get(), names.BinaryFileName, user_));
    } catch (const std::bad_alloc&) {
        routines.emplace(kNoMemory);
    }
    if (!routines->ok())
        return show(routines->failure());
    binary.reset();
    user_.checkForInterrupt();

    std::optional<Result<InterfaceList>> interfaces;
    try {
        interfaces.emplace(
            ParsePrototypeFile(prototype.get(), names.PrototypeFileName, routines->value()));
    } catch (const std::bad_alloc&) {
        show(kNoMemory);
        throw platform::ProgramExit{0};
    }
    if (!interfaces->ok())
        return show(interfaces->failure());
    prototype.reset();
    routines.reset();
    user_.checkForInterrupt();

    try {
        WriteInterfaceSource(interfaces->value(), names, output);
    } catch (const std::bad_alloc&) {
        return show(kNoMemory);
    }
    user_.checkForInterrupt();
    // The last chance to keep the old module comes after the file is on
    // disk (syncing can take a while), right before the rename.
    if (!output.commit([this] { user_.checkForInterrupt(); }))
        show({Message::CouldNotWrite, names.SourceFileName});
}

}  // namespace engine
