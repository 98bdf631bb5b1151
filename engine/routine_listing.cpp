// SPDX-License-Identifier: MIT
// The binary's routine table as text, one routine a line, for a listing.

#include <new>
#include <optional>
#include <string>
#include <vector>

#include "engine/conversion.hpp"
#include "engine/source_generator.hpp"
#include "platform/files/host_path.hpp"
#include "platform/files/input_file.hpp"

namespace engine {
namespace {

// Entry i belongs to routine i+1 of the binary's table, so the order must stay as it is.
std::vector<std::string> GlobalMapEntries(const InterfaceList& interfaces) {
    std::vector<std::string> entries;
    entries.reserve(interfaces.size());
    for (const InterfaceRoutine& routine : interfaces)
        entries.push_back(GlobalMapEntry(routine));
    return entries;
}

}  // namespace

// Gives one entry per routine in table order, or a single Failure and no partial list. With a
// prototype file, one function whose declaration cannot be taken fails the whole listing; without
// one, return types are not looked up.
Result<std::vector<std::string>> ConversionEngine::listRoutines(
    std::string_view binary_file_name, std::optional<std::string_view> prototype_file_name) {
    // A missing prototype name is stored as an empty view, so the branches below test the optional
    // itself: a name given but empty still takes the path through openInputs.
    request_ = StoredRequest::from(
        {binary_file_name, prototype_file_name.value_or(std::string_view()), {}, 1});
    const StoredRequest& names = request_;
    platform::InputFile binary;
    platform::InputFile prototype;
    if (prototype_file_name) {
        if (std::optional<Failure> failure = openInputs(binary, prototype))
            return *failure;
    } else {
        binary = platform::InputFile::open(platform::HostPath(names.binary_file_name));
        if (!binary.isOpen())
            return show(
                {Message::CouldNotOpenForReading, names.binary_file_name, {}, binary.error()});
    }
    const Result<RoutineList> routines = readRoutines(binary);
    // Failures from the reading helpers are passed on as they come; those built in this method go
    // through show.
    if (!routines.ok())
        return routines.failure();
    // Running out of memory while the entries are built becomes a Failure here instead of leaving
    // as an exception.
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
            // With None the entry ends at the closing parenthesis, so a function DAYNUM with one
            // string parameter gives "DAYNUM(*STRING)" and then "DAYNUM(*STRING),?".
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
