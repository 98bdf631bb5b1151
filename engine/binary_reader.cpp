// SPDX-License-Identifier: MIT
#include "engine/binary_reader.hpp"

#include <cstdint>
#include <cstring>

#include "engine/module_names.hpp"

namespace engine {
namespace {

constexpr std::size_t kHeaderSize = kBinaryHeaderSize;
// The header's last byte: how many routines the table holds.
constexpr std::size_t kRoutineCountOffset = 9;
constexpr std::size_t kDescriptorSize = 17;
// A descriptor: the name, two bytes not used, whether the routine
// is a function and its number of parameters.
constexpr std::size_t kNameField = 13;
constexpr std::size_t kIsFunctionOffset = 15;
constexpr std::size_t kParameterCountOffset = 16;
constexpr std::size_t kParameterSize = 7;
// The most a routine's entry can take: its descriptor and 64 parameters.
constexpr std::size_t kLargestEntry = kDescriptorSize + kMaxParameters * kParameterSize;

void Echo(UserChannel& user, const MessageText& line) {
    user.addProgressLine(line.data(), line.size());
}

}  // namespace

std::size_t BinaryTableExtent(std::string_view header) {
    if (header.size() < kHeaderSize)
        return kHeaderSize;
    return kHeaderSize + static_cast<unsigned char>(header[kRoutineCountOffset]) * kLargestEntry;
}

Result<RoutineList> ReadBinaryModule(std::string_view binary, std::string_view binary_file_name,
                                     UserChannel& user) {
    auto fail = [binary_file_name](Message message) {
        return Failure{message, std::string(binary_file_name)};
    };
    // The file ends before what has to be read is whole.
    auto ends = [&](Message message) {
        Failure failure = fail(message);
        failure.ends_after = binary.size();
        return failure;
    };
    const bool echo = user.wantsProgressLines();
    const auto* bytes = reinterpret_cast<const unsigned char*>(binary.data());

    if (binary.size() < kHeaderSize)
        return ends(Message::CouldNotReadBinary);
    if (bytes[0] != 'B' || bytes[1] != 'I' || bytes[2] != 'O')
        return fail(Message::InvalidSignature);
    const int routine_count = bytes[kRoutineCountOffset];
    if (echo)
        Echo(user, RoutineCountLine(routine_count));

    // Each descriptor counts as read only when all of its bytes are there,
    // as a read of it alone would.
    const std::size_t available = binary.size();
    std::size_t at = kHeaderSize;
    RoutineList routines;
    routines.reserve(static_cast<std::size_t>(routine_count));
    for (int r = 0; r < routine_count; ++r) {
        if (available - at < kDescriptorSize)
            return ends(Message::CouldNotReadRoutineDescriptor);
        const unsigned char* descriptor = bytes + at;
        at += kDescriptorSize;
        BinaryRoutine routine;
        // A name without a NUL in its 13 bytes keeps its first 12 characters.
        const char* name = reinterpret_cast<const char*>(descriptor);
        routine.name.assign(name, ::strnlen(name, kNameField - 1));
        if (!IsValidRoutineName(routine.name))
            return fail(Message::InvalidRoutineName);
        routine.is_function = descriptor[kIsFunctionOffset] != 0;
        routine.parameters.count = static_cast<std::int8_t>(descriptor[kParameterCountOffset]);
        const int parameter_count = routine.parameters.count;
        if (echo) {
            Echo(user, ProcedureNameLine(routine.name));
            Echo(user, ParameterCountLine(parameter_count));
        }
        if (parameter_count > kMaxParameters)
            return Failure{Message::TooManyParameters, routine.name};
        const std::size_t count =
            parameter_count > 0 ? static_cast<std::size_t>(parameter_count) : 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (available - at < kParameterSize)
                return ends(Message::CouldNotReadParameterDescriptor);
            const std::uint8_t type_byte = bytes[at];
            at += kParameterSize;
            if (echo)
                Echo(user, ParameterTypeLine(type_byte));
            routine.parameters.types[i] = ParameterTypeCode(type_byte);
        }
        routines.push_back(std::move(routine));
    }
    return routines;
}

}  // namespace engine
