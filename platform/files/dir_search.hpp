// SPDX-License-Identifier: MIT
#pragma once
// Directory search by a DOS pattern, as the file selection dialog uses it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/name_limit.hpp"

namespace platform {

// True when a bare name matches a DOS wildcard mask: "*" and "?" without
// regard to case, "*.*" matching every name, also one without a dot.
bool MatchesDosMask(std::string_view mask, std::string_view name);

// The drive and directory of a search pattern as written: what stands up to
// and including its last "\" or "/", or a drive "X:" alone ("libs\",
// "C:..\", "A:"); empty when the pattern names neither.
std::string_view PatternDirectory(std::string_view pattern);

// The bare names (code page 437, no directory) of the normal files that match
// the pattern, in the order in which the directory delivers them. The pattern
// may name a drive and a directory ("A:*.BIN", "..\LIB\*.CPY"). Normal files
// are regular files or links to them; directories, hidden names (starting
// with "."), devices, pipes and sockets are left out, and so are names longer
// than max_name_length, names that hold a control character (bytes 1 to 31
// and 127, which no DOS name holds) and names that code page 437 cannot show. A pattern that is
// empty or names no directory gives an empty list.
std::vector<std::string> FindFiles(std::string_view pattern,
                                   std::size_t max_name_length = kMaxNameLength);

}  // namespace platform
