// SPDX-License-Identifier: MIT
#include <sys/stat.h>

#include "platform/core/name_limit.hpp"
#include "platform/files/file_query.hpp"
#include "platform/files/host_path.hpp"

namespace platform {

// The name as the driver will open it: its first 64 characters, blanks and
// all, since host names may hold them. A directory is not a file.
bool FileExists(std::string_view name) {
    name = name.substr(0, kMaxNameLength);
    if (name.empty())
        return false;
    struct stat st;
    return stat(HostPath(name).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
