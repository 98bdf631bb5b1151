// SPDX-License-Identifier: MIT
#include <windows.h>

#include "platform/core/name_limit.hpp"
#include "platform/core/windows/wide_text.hpp"
#include "platform/files/file_query.hpp"
#include "platform/files/host_path.hpp"

namespace platform {

// The name as the conversion will open it: its first 64 characters, blanks
// and all. A directory is no file that could be read or replaced.
bool FileExists(std::string_view name) {
    name = name.substr(0, kMaxNameLength);
    if (name.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(WidePath(HostPath(name)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace platform
