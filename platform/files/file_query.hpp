// SPDX-License-Identifier: MIT
#pragma once
// Queries the forms make about a name the user typed.

#include <string_view>

namespace platform {

// True when a file of that name exists; a directory is none. The name is cut to
// its first 64 characters, the name the conversion opens; blanks inside it
// belong to it. An empty name does not exist.
bool FileExists(std::string_view name);

// True when the name is a well-formed DOS path name: cut to 64 characters,
// invalid if it starts with a blank, else cut before its first blank and
// checked against the rules of DOS path names (length, parts, dots,
// forbidden characters, drive colon). "\" and "/" both separate parts.
bool IsValidPathName(std::string_view name);

}  // namespace platform
