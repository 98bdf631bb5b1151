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

// The global map's lines of a module for the routines: the ones after its
// first four (MEMBER, the comment, MODULE and INIT_), one per routine, cut
// from the generator's own text so that they cannot differ from it.
std::vector<std::string> GlobalMapEntries(const InterfaceList& interfaces) {
    const StoredRequest names{"X", "X", "X", 1, "X"};
    const std::string module = GenerateModule(interfaces, names);
    std::vector<std::string> entries;
    std::size_t line = 0;
    for (std::size_t start = 0; entries.size() < interfaces.size();) {
        const std::size_t end = module.find("\r\n", start);
        if (line++ >= 4) {
            std::string_view entry(module.data() + start, end - start);
            entry.remove_prefix(2);  // the indent
            entry.remove_suffix(2);  // ",C"
            entries.emplace_back(entry);
        }
        start = end + 2;
    }
    return entries;
}

}  // namespace

Result<std::vector<std::string>> ConversionEngine::listRoutines(
    std::string_view binary_file_name, std::optional<std::string_view> prototype_file_name) {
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
        InterfaceList interfaces;
        for (const BinaryRoutine& routine : routines.value())
            interfaces.push_back({routine.name, routine.parameters, TypeCode::None});
        std::vector<std::string> entries = GlobalMapEntries(interfaces);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (routines.value()[i].is_function)
                entries[i] += ",?";
        }
        return entries;
    } catch (const std::bad_alloc&) {
        return show({Message::InsufficientMemory});
    }
}

}  // namespace engine
