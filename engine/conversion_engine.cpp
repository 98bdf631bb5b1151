// SPDX-License-Identifier: MIT
// The conversion engine: one generation from the request to the finished
// module, or to its first failure, whose one message it shows; the same
// phases for --check's module in memory and for --list's routine table.

#include "engine/conversion_engine.hpp"

#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/binary_reader.hpp"
#include "engine/failure.hpp"
#include "engine/module_names.hpp"
#include "engine/prototype_parser.hpp"
#include "engine/source_generator.hpp"
#include "platform/core/program_exit.hpp"
#include "platform/files/file_replacement.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/input_file.hpp"

namespace engine {
namespace {

const Failure kNoMemory{Message::InsufficientMemory};

// A read that failed: a file that would make the program wait is one that
// cannot be opened for reading; any other error is the phase's own.
Failure ReadFailure(Message unreadable, const std::string& name,
                    const platform::ReadStatus& status) {
    const Message message =
        status.end == platform::ReadEnd::WouldBlock ? Message::CouldNotOpenForReading : unreadable;
    return {message, name, {}, status.system_error};
}

std::vector<std::string> GlobalMapEntries(const InterfaceList& interfaces) {
    std::vector<std::string> entries;
    entries.reserve(interfaces.size());
    for (const InterfaceRoutine& routine : interfaces)
        entries.push_back(GlobalMapEntry(routine));
    return entries;
}

}  // namespace

Failure ConversionEngine::show(Failure failure) {
    const MessageText text = failure.text();
    user_.showHaltWindow(text.data(), text.size());
    return failure;
}

// The binary's name goes into the INIT_ procedure's name: one that would
// break the module's text is refused before any file is opened. The message
// names it as the module would carry it.
std::optional<Failure> ConversionEngine::start(const ConversionRequest& request,
                                               platform::InputFile& binary,
                                               platform::InputFile& prototype) {
    request_ = request;
    if (!IsValidBinaryFileName(request_.carriedName()))
        return show({Message::InvalidBinaryFileName, request_.carriedName()});
    return openInputs(binary, prototype);
}

std::optional<Failure> ConversionEngine::openInput(platform::InputFile& file,
                                                   const std::string& name) {
    file = platform::InputFile::open(platform::HostPath(name));
    if (!file.isOpen())
        return show({Message::CouldNotOpenForReading, name, {}, file.error()});
    return std::nullopt;
}

// The binary first, then the prototype file; the binary is closed again
// when the prototype file cannot be opened.
std::optional<Failure> ConversionEngine::openInputs(platform::InputFile& binary,
                                                    platform::InputFile& prototype) {
    if (std::optional<Failure> failure = openInput(binary, request_.binary_file_name))
        return failure;
    if (std::optional<Failure> failure = openInput(prototype, request_.prototype_file_name)) {
        binary.close();
        return failure;
    }
    return std::nullopt;
}

// The inputs are read in pieces, the user's chance to end the program
// between them: the binary as far as its table can reach, the prototype
// file to its first zero byte. A phase's failure is shown while the files
// stand open, as the phase meets it.
//
// Lack of memory anywhere is the one message "Insufficient Memory", the old
// module kept; while the prototype file is read or parsed the program then
// ends, as the parser's failed append ends it.
Result<RoutineList> ConversionEngine::readRoutines(platform::InputFile& binary) {
    const ConversionRequest& names = request_;
    const platform::BetweenPieces between = [this] { user_.checkForInterrupt(); };
    std::optional<Result<RoutineList>> routines;
    try {
        std::string bytes;
        platform::ReadStatus read = binary.readUpTo(bytes, kBinaryHeaderSize, between);
        if (read.done())
            read = binary.readUpTo(bytes, BinaryTableExtent(bytes), between);
        if (!read.done())
            return show(ReadFailure(Message::CouldNotReadBinary, names.binary_file_name, read));
        routines.emplace(ReadBinaryModule(bytes, names.binary_file_name, user_));
    } catch (const std::bad_alloc&) {
        routines.emplace(kNoMemory);
    }
    if (!routines->ok())
        return show(routines->failure());
    binary.close();
    user_.checkForInterrupt();
    return std::move(*routines);
}

Result<InterfaceList> ConversionEngine::readInterfaces(platform::InputFile& prototype,
                                                       const RoutineList& routines) {
    const ConversionRequest& names = request_;
    const platform::BetweenPieces between = [this] { user_.checkForInterrupt(); };
    std::optional<Result<InterfaceList>> interfaces;
    try {
        std::string text;
        const platform::ReadStatus read = prototype.readText(text, between);
        if (!read.done())
            return show(
                ReadFailure(Message::CouldNotReadPrototype, names.prototype_file_name, read));
        interfaces.emplace(ParsePrototypeFile(text, names.prototype_file_name, routines));
    } catch (const std::bad_alloc&) {
        show(kNoMemory);
        throw platform::ProgramExit{0};
    }
    if (!interfaces->ok())
        return show(interfaces->failure());
    prototype.close();
    user_.checkForInterrupt();
    return std::move(*interfaces);
}

Result<std::string> ConversionEngine::makeModule(platform::InputFile& binary,
                                                 platform::InputFile& prototype) {
    Result<InterfaceList> interfaces = [&]() -> Result<InterfaceList> {
        const Result<RoutineList> routines = readRoutines(binary);
        if (!routines.ok())
            return routines.failure();
        return readInterfaces(prototype, routines.value());
    }();
    if (!interfaces.ok())
        return interfaces.failure();
    try {
        return GenerateModule(interfaces.value(), request_);
    } catch (const std::bad_alloc&) {
        return show(kNoMemory);
    }
}

// Every file below is closed, and the temporary module removed, by its owner
// on every way out, a thrown ProgramExit included. A failure to open a file
// is shown once the files opened before it are closed again.
std::optional<Failure> ConversionEngine::generateInterfaceSource(const ConversionRequest& request) {
    platform::InputFile binary;
    platform::InputFile prototype;
    if (std::optional<Failure> failure = start(request, binary, prototype))
        return *failure;
    const ConversionRequest& names = request_;
    // Writing the module over one of its inputs would lose that file.
    const platform::FileIdentity inputs[] = {binary.identity(), prototype.identity()};
    platform::FileReplacement output;
    const platform::ReplacementStatus opened =
        output.open(platform::HostPath(names.source_file_name), inputs);
    if (!opened.done()) {
        binary.close();
        prototype.close();
        if (opened.end == platform::ReplacementEnd::IsProtected)
            return show({Message::IsOneOfTheInputFiles, names.source_file_name});
        return show(
            {Message::CouldNotOpenForWriting, names.source_file_name, {}, opened.system_error});
    }

    Result<std::string> module = makeModule(binary, prototype);
    if (!module.ok())
        return module.failure();
    output.write(module.value());
    module.value() = {};
    user_.checkForInterrupt();
    // The last chance to keep the old module comes after the file is on
    // disk (syncing can take a while), right before the rename.
    const platform::ReplacementStatus committed =
        output.commit([this] { user_.checkForInterrupt(); });
    if (committed.end == platform::ReplacementEnd::IsProtected)
        return show({Message::IsOneOfTheInputFiles, names.source_file_name});
    if (!committed.done())
        return show({Message::CouldNotWrite, names.source_file_name, {}, committed.system_error});
    return std::nullopt;
}

Result<std::string> ConversionEngine::buildModule(const ConversionRequest& request) {
    platform::InputFile binary;
    platform::InputFile prototype;
    if (std::optional<Failure> failure = start(request, binary, prototype))
        return *failure;
    // A module that is one of the inputs could never be written, whatever
    // it holds: the generation's message, not a comparison.
    const platform::InputFile target =
        platform::InputFile::open(platform::HostPath(request_.source_file_name));
    if (target.isOpen() &&
        (target.identity() == binary.identity() || target.identity() == prototype.identity()))
        return show({Message::IsOneOfTheInputFiles, request_.source_file_name});
    return makeModule(binary, prototype);
}

Result<std::vector<std::string>> ConversionEngine::listRoutines(
    std::string_view binary_file_name, std::optional<std::string_view> prototype_file_name) {
    request_ = {std::string(binary_file_name),
                std::string(prototype_file_name.value_or(std::string_view())),
                {},
                1};
    const ConversionRequest& names = request_;
    platform::InputFile binary;
    platform::InputFile prototype;
    const std::optional<Failure> opened = prototype_file_name
                                              ? openInputs(binary, prototype)
                                              : openInput(binary, names.binary_file_name);
    if (opened)
        return *opened;
    const Result<RoutineList> routines = readRoutines(binary);
    if (!routines.ok())
        return routines.failure();
    try {
        if (prototype_file_name) {
            const Result<InterfaceList> interfaces = readInterfaces(prototype, routines.value());
            if (!interfaces.ok())
                return interfaces.failure();
            return GlobalMapEntries(interfaces.value());
        }
        // Without the prototype file a function is listed as a procedure
        // would be, with "?" where its type would stand.
        std::vector<std::string> entries;
        for (const BinaryRoutine& routine : routines.value()) {
            entries.push_back(GlobalMapEntry({routine.name, routine.parameters, TypeCode::None}));
            if (routine.is_function)
                entries.back() += ",?";
        }
        return entries;
    } catch (const std::bad_alloc&) {
        return show({Message::InsufficientMemory});
    }
}

}  // namespace engine
