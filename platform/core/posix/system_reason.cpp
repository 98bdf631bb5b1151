// SPDX-License-Identifier: MIT
#include "platform/core/system_reason.hpp"

#include <cerrno>
#include <cstring>

namespace platform {

// Turns an error code into text; the program's own -1 is caught first, since strerror knows only
// errno values.
std::string SystemReason(int error) {
    if (error == kNotRegularFile)
        return "Not a regular file";
    return std::strerror(error);
}

bool IsMissingFile(int error) {
    return error == ENOENT;
}

}  // namespace platform
