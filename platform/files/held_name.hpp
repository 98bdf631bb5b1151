// SPDX-License-Identifier: MIT
#pragma once
// A file to be written, named by the directory that holds it, open, and its
// name there: whatever happens to the path meanwhile (a directory renamed, or
// swapped for a link), every later step that names the file relative to the
// held directory reaches the same place.

#include <string>

#include "platform/files/file_descriptor.hpp"

namespace platform {

struct HeldName {
    FileDescriptor dir;  // O_PATH; good for the *at calls
    std::string name;    // one part: no "/", not "." or ".."
};

// Walks a host path to the file that writing through it would reach: every
// symbolic link on the way is followed, the last one too, so that the file
// it names is reached (or created, when it does not exist yet) and the link
// stays. A link is followed only where the kernel follows it with
// fs.protected_symlinks set, whatever the machine's own setting and for root
// as well: a link in a sticky, world-writable directory only when it belongs
// to the user or to the directory's owner. A relative link is taken from its
// own directory. A link of /proc (/proc/self, /proc/self/fd/N, reached
// through /dev/stdout too) names an open file or a process, not a path, and
// is not followed, unless the walk is for reading: the kernel then follows
// it on the way, and a last part that is one is left for the open to follow.
//
// Gives 0 and the held name, or the error: EACCES for a link refused so,
// kNotRegularFile for a link of /proc that is not followed,
// ELOOP for a loop or a chain of more than 40 links, ENOENT for a missing
// directory on the way, EISDIR for a path that ends in a directory (".",
// "..", a trailing "/"), and whatever else the system says.
enum class ProcLinks { Refused, FollowedForReading };
int HoldLastName(const std::string& host_path, HeldName& held,
                 ProcLinks proc_links = ProcLinks::Refused);

}  // namespace platform
