// SPDX-License-Identifier: MIT
// The directory search of the file selection dialog on POSIX systems; the
// masks and their DOS rules are in dir_search.cpp.
#include "platform/files/dir_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/core/ascii.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/posix/dir_handle.hpp"
#include "platform/files/host_path.hpp"

namespace platform {

std::vector<std::string> FindFiles(std::string_view pattern, std::size_t max_name_length) {
    std::vector<std::string> names;
    if (pattern.empty())
        return names;

    const std::string_view dos_dir = PatternDirectory(pattern);
    const std::string_view mask = pattern.substr(dos_dir.size());
    if (mask.empty())
        return names;
    const std::string dir = dos_dir.empty() ? std::string(".") : HostPath(dos_dir);

    const DirHandle handle(opendir(dir.c_str()));
    if (!handle)
        return names;
    const int dir_fd = dirfd(handle.get());
    while (const dirent* entry = readdir(handle.get())) {
        const std::string_view host_name = entry->d_name;
        if (host_name.empty() || host_name.front() == '.')
            continue;
        // No DOS name holds a control character; a host name may, and a line
        // feed in the binary's name would break the line of the generated
        // module that carries it.
        std::optional<std::string> name = Utf8ToCp437(host_name);
        if (!name || name->size() > max_name_length || HasControlCharacter(*name))
            continue;
        if (!MatchesDosMask(mask, *name))
            continue;
        // stat follows a link: a link counts when it leads to a regular file.
        struct stat st;
        if (fstatat(dir_fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        names.push_back(std::move(*name));
    }
    return names;
}

}  // namespace platform
