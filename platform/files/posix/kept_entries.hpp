// SPDX-License-Identifier: MIT
#pragma once
// Files and directories that the system keeps as they are, whatever their
// permissions say: an append-only directory takes new names but lets none be
// removed or renamed away, an immutable one takes nothing, and an append-only
// or immutable file cannot be replaced. A file written beside such a target
// and renamed over it could never be put in place, nor removed again.

#include <cstdint>
#include <optional>

namespace platform {

// True when the entry `name` of the open directory `dir` (O_PATH will do),
// "." for the directory itself, is append-only or immutable; false when it is
// neither or the system cannot say. A link is not followed. To be asked of a
// regular file or a directory only: where the system reports no attributes
// the entry is opened for reading to ask for its flags.
bool IsAppendOnlyOrImmutable(int dir, const char* name);

// What statx tells of an entry's attributes (STATX_ATTR_*): those it can
// tell on that file system, and of them those that are set.
struct StatxAttributes {
    std::uint64_t known = 0;
    std::uint64_t set = 0;
};

// As above, with what statx told, or nothing when it failed: the flags are
// asked of the entry itself unless statx could tell both attributes.
bool IsAppendOnlyOrImmutable(int dir, const char* name, std::optional<StatxAttributes> told);

}  // namespace platform
