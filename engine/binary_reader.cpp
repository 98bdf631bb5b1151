#include "engine/binary_reader.hpp"

#include <cstdint>

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

constexpr std::size_t kHeaderSize = 10;

bool ReadWhole(std::FILE* file, void* into, std::size_t size) {
    return std::fread(into, size, 1, file) == 1;
}

const char* TypeWord(std::uint8_t type_byte) {
    switch (type_byte) {
        case 0:
            return "STRING";
        case 1:
            return "SHORT";
        case 2:
            return "LONG";
        default:
            return "SREAL";
    }
}

// The name goes into the module as it stands: a control character would
// write lines of its own, and an empty name, a blank or one of ' " ( ) , !
// would leave a module that does not compile or whose text the name
// rewrites.
bool IsValidRoutineName(const char* name) {
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name) {
        const auto byte = static_cast<unsigned char>(*name);
        if (platform::IsControlCharacter(byte) || byte == ' ')
            return false;
        switch (byte) {
            case '\'':
            case '"':
            case '(':
            case ')':
            case ',':
            case '!':
                return false;
            default:
                break;
        }
    }
    return true;
}

}  // namespace

int ReadBinaryModule(ConversionEngine::State& state, std::FILE* binary) {
    auto fail = [&state](std::size_t length) {
        state.ShowMessage(length);
        return 0;
    };

    unsigned char header[kHeaderSize];
    if (!ReadWhole(binary, header, sizeof header)) {
        return fail(state.Format("Could Not Read %s", state.BinaryFileName));
    }
    if (header[0] != 'B' || header[1] != 'I' || header[2] != 'O') {
        return fail(state.Format("Invalid XPK Signature: %s is not a XPK", state.BinaryFileName));
    }
    state.RoutineList.Initialise();
    const int routine_count = header[9];
    state.AddProgressLine(state.Format("Number Of Routines     : %d", routine_count));

    BinaryRoutine routine;
    for (int r = 0; r < routine_count; ++r) {
        RoutineDescriptor& descriptor = routine.descriptor;
        if (!ReadWhole(binary, &descriptor, sizeof descriptor)) {
            return fail(
                state.Format("Could Not Read Routine Descriptor in %s", state.BinaryFileName));
        }
        // A name without a NUL in its 13 bytes keeps its first 12 characters.
        descriptor.name[kRoutineNameSize - 1] = '\0';
        if (!IsValidRoutineName(descriptor.name)) {
            return fail(state.Format("Invalid Routine Name In %s", state.BinaryFileName));
        }
        state.AddProgressLine(state.Format("Procedure Name         : %s", descriptor.name));
        const int parameter_count = descriptor.parameter_count;
        state.AddProgressLine(state.Format("Number Parameters      : %d", parameter_count));
        if (parameter_count > kMaxParameters) {
            return fail(
                state.Format("Too Many Parameter In Procedure Definition %s", descriptor.name));
        }
        for (int i = 0; i < parameter_count; ++i) {
            ParameterDescriptor& slot = routine.parameters[i];
            if (!ReadWhole(binary, &slot, sizeof slot)) {
                return fail(state.Format("Could Not Read Parameter Descriptor in %s",
                                         state.BinaryFileName));
            }
            state.AddProgressLine(state.Format("Parameter Type         : %s", TypeWord(slot.type)));
            slot.type = static_cast<TypeCode>(slot.type + 1);
        }
        if (!state.RoutineList.Append(routine)) {
            return fail(state.Format("Insufficient Memory"));
        }
    }
    return 1;
}

}  // namespace engine
