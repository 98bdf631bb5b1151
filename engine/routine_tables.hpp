// SPDX-License-Identifier: MIT
#pragma once
// The two tables that carry a generation from phase to phase, as values:
// RoutineList, which the binary reader returns, and InterfaceList, which the
// prototype parser makes from it and the source generator writes out. The
// position of a record, counted from 1, is the routine's number in the
// binary's routine table.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The type of a parameter or of a routine's result. Parameters and results
// use the one scale; a parameter's code is its type byte in the binary plus
// one, modulo 256, so codes 6 to 255 (and 0, from the byte 255) stand for no
// known type.
enum class TypeCode : std::uint8_t {
    None = 0,    // a procedure's result; a parameter without a type
    String = 1,  // type byte 0; return type word STRING
    Short = 2,   // type byte 1; return type word WORD
    Long = 3,    // type byte 2; return type word LONG
    Real = 4,    // type byte 3; return type word REAL
    Real2 = 5,   // type byte 4; SREAL too, never a result
};

// The code of a parameter's type byte as the binary holds it.
constexpr TypeCode ParameterTypeCode(std::uint8_t type_byte) {
    return static_cast<TypeCode>(static_cast<std::uint8_t>(type_byte + 1));
}

inline constexpr int kMaxParameters = 64;
inline constexpr std::size_t kMaxRoutineName = 12;  // characters

// The parameter types of a routine: as many as its count says, none for a
// count of 0 or below.
struct Parameters {
    std::int8_t count = 0;  // as the binary holds it; negative: none follow
    std::array<TypeCode, kMaxParameters> types{};

    std::span<const TypeCode> used() const {
        const int used = count < 0 ? 0 : count > kMaxParameters ? kMaxParameters : count;
        return {types.data(), static_cast<std::size_t>(used)};
    }
};

// One routine as the reader found it.
struct BinaryRoutine {
    std::string name;  // at most 12 characters
    bool is_function = false;
    Parameters parameters;
};

// One routine as the generator needs it.
struct InterfaceRoutine {
    std::string name;
    Parameters parameters;
    TypeCode return_type = TypeCode::None;  // None for a procedure
};

using RoutineList = std::vector<BinaryRoutine>;
using InterfaceList = std::vector<InterfaceRoutine>;

}  // namespace engine
