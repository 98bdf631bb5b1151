// SPDX-License-Identifier: MIT
#pragma once
// The directories of a path held open so that, while they are held, none of
// them can be renamed, removed or swapped for a link: each is open without
// FILE_SHARE_DELETE, which every rename and removal needs. The last one is
// then named by its resolved name, so that names in it reach it, and not
// where the links that were typed lead meanwhile.
//
// Kept free of <windows.h>, for the header that holds one.

#include <string>
#include <vector>

namespace platform {

class HeldDirectories {
  public:
    HeldDirectories() = default;
    ~HeldDirectories() { release(); }
    HeldDirectories(const HeldDirectories&) = delete;
    HeldDirectories& operator=(const HeldDirectories&) = delete;

    // Holds the directory that the host path names, its links followed,
    // and every directory above it up to its volume's root. 0, or
    // GetLastError's code: ERROR_DIRECTORY for a name of something else,
    // ERROR_SHARING_VIOLATION while another program holds one of them to
    // rename or remove it. A directory above that the process may not open
    // is passed over; one that keeps changing while it is held gives
    // ERROR_FILE_INVALID.
    int hold(const std::string& host_dir);

    // The held directory's resolved name, in the long-path form
    // ("\\?\C:\APP\", "\\?\UNC\server\share\APP\"), ending in "\": a name put
    // after it names a file there. Empty while nothing is held.
    const std::string& path() const { return path_; }

    // Lets them go.
    void release() noexcept;

  private:
    int tryHold(const std::string& host_dir);

    std::vector<void*> handles_;  // HANDLE, the last directory first
    std::string path_;
};

}  // namespace platform
