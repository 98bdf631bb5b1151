// SPDX-License-Identifier: MIT
#include "tests/support/conversion/xpk_builder.hpp"

namespace test_support {

// Appends the parts of a binary to one byte string in call order. Nothing checks that the declared
// counts match what follows, so a test can build malformed tables too; BuildXpk keeps each
// routine's parameters right behind its descriptor.
XpkBuilder::XpkBuilder(int routine_count, std::string_view signature)
    : bytes_(signature.substr(0, 3)) {
    // Pads to nine bytes whatever the signature's length, so the count is always the tenth byte.
    bytes_.resize(9, 'x');
    bytes_ += static_cast<char>(routine_count);
}

XpkBuilder& XpkBuilder::routine(const std::string& name, std::uint8_t function_flag,
                                int parameter_count) {
    std::string field = name.substr(0, 13);
    // SETALARM, 8 characters, gets five NULs.
    field.resize(13, '\0');
    bytes_ += field;
    bytes_ += "\x7e\x7f";
    bytes_ += static_cast<char>(function_flag);
    // A count of -1 is stored as the byte 0xFF.
    bytes_ += static_cast<char>(static_cast<std::int8_t>(parameter_count));
    return *this;
}

XpkBuilder& XpkBuilder::parameter(std::uint8_t type_byte) {
    bytes_ += static_cast<char>(type_byte);
    bytes_ += "\x11\x22\x33\x44\x55\x66";
    return *this;
}

XpkBuilder& XpkBuilder::raw(std::string_view bytes) {
    bytes_ += bytes;
    return *this;
}

std::string BuildXpk(const std::vector<XpkRoutine>& routines, int declared_count) {
    XpkBuilder binary(declared_count < 0 ? static_cast<int>(routines.size()) : declared_count);
    for (const XpkRoutine& r : routines) {
        binary.routine(r.name, r.function ? 1 : 0, static_cast<int>(r.params.size()));
        for (const std::uint8_t type : r.params)
            binary.parameter(type);
    }
    return binary.bytes();
}

}  // namespace test_support
