// SPDX-License-Identifier: MIT
#pragma once
// The names that the module carries as it is written: the base name of a
// file name, and which routine and binary names would break the module's
// text.

#include <string_view>

namespace engine {

// The base name of a DOS file name: no drive, no directory, no extension, at
// most 8 characters.
std::string_view BaseName(std::string_view file_name);

// A routine name goes into the module as it stands: it must not be empty,
// and must hold no control character, no blank and none of ' " ( ) , !, which
// would leave a module that does not compile or whose text the name rewrites.
bool IsValidRoutineName(std::string_view name);

// The binary's base name goes into the INIT_ procedure's name under the
// same rule, except that it may be empty.
bool IsValidBinaryFileName(std::string_view binary_file_name);

}  // namespace engine
