// SPDX-License-Identifier: MIT
#pragma once
// The longest file name the program takes, in characters: the name fields
// take that many, the driver keeps that many (and a NUL), the file queries
// look no further and the directory search lists no longer name.

#include <cstddef>

namespace platform {

inline constexpr std::size_t kMaxNameLength = 64;

}  // namespace platform
