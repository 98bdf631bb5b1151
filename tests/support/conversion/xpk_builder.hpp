// SPDX-License-Identifier: MIT
#pragma once
// XPK binaries built byte by byte: the header, then per routine its 17-byte
// descriptor and its 7-byte parameter descriptors. The bytes the format
// leaves unused are filled with values that are not zero, so that a reader
// that looks at them shows.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Type bytes of parameter descriptors as the binary stores them (4 is a
// second REAL; other values have no type).
enum ParamType : std::uint8_t { String = 0, Short = 1, Long = 2, Real = 3 };

class XpkBuilder {
  public:
    // The header: the first three bytes of signature, six unused bytes and
    // the routine count it declares.
    explicit XpkBuilder(int routine_count, std::string_view signature = "BIO");

    // A routine descriptor; its name is padded with NULs to 13 bytes (a name
    // of 13 characters leaves none, a longer one is cut). The parameter
    // count is stored as a signed byte.
    XpkBuilder& routine(const std::string& name, std::uint8_t function_flag, int parameter_count);
    XpkBuilder& parameter(std::uint8_t type_byte);
    // Bytes as they are, such as a truncated descriptor.
    XpkBuilder& raw(std::string_view bytes);

    const std::string& bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// A routine of a well-formed table.
struct XpkRoutine {
    std::string name;  // at most 12 characters
    bool function = false;
    std::vector<std::uint8_t> params;
};

// The binary of a routine table. declared_count, when not negative, is the
// count the header declares instead of the table's size (for binaries that
// end early).
std::string BuildXpk(const std::vector<XpkRoutine>& routines, int declared_count = -1);

}  // namespace test_support
