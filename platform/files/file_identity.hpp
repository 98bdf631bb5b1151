// SPDX-License-Identifier: MIT
#pragma once
// Which file a name or a descriptor leads to, whatever the name or link by
// which it is reached: its device and inode.

#include <cstdint>

namespace platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace platform
