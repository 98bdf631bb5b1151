// SPDX-License-Identifier: MIT
#pragma once
// What a Win32 error code means, in the system's own words.

#include <string>

namespace platform {

// The system's text for an error code of GetLastError, as one line of UTF-8
// without its closing full stop ("The system cannot find the file
// specified"); "Windows error N" when the system has none.
std::string WindowsErrorText(unsigned long code);

}  // namespace platform
