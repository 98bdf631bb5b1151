// SPDX-License-Identifier: MIT
#pragma once
// The system's own words for why a file could not be opened, read or
// written, as a message shows them after the program's text.

#include <string>

namespace platform {

// A refusal that the system has no error number of its own for: the name is
// there but is no regular file (a device, a pipe, a socket), which the
// program never reads from or writes to.
inline constexpr int kNotRegularFile = -1;

// The reason for an error number (errno), or for kNotRegularFile.
std::string SystemReason(int error);

// Whether the error says that the file is not there: the name is missing,
// or a directory on its way is.
bool IsMissingFile(int error);

}  // namespace platform
