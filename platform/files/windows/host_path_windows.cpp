// SPDX-License-Identifier: MIT
#include "platform/files/host_path.hpp"

#include "platform/core/cp437.hpp"

namespace platform {

// On Windows a name as the user types it is already a name of the host:
// drive letters are real, "\" and "/" both separate, and the file system
// finds a name without regard to case. Only the characters change, from
// code page 437 to the UTF-8 that the wide Win32 calls are given
// (WidePath).
std::string HostPath(std::string_view dos_name) {
    return Cp437ToUtf8(dos_name);
}

}  // namespace platform
