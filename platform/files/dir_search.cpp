// SPDX-License-Identifier: MIT
#include "platform/files/dir_search.hpp"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include "platform/core/ascii.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/posix/dir_handle.hpp"
#include "platform/files/host_path.hpp"

namespace platform {
namespace {

// "*" any run of characters (dots included), "?" exactly one character,
// everything else itself without regard to ASCII case. Iterative, with one
// point to return to for the last "*", so a long mask cannot blow up.
bool MatchWildcards(std::string_view mask, std::string_view name) {
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t star = std::string_view::npos;
    std::size_t star_n = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            star = m++;
            star_n = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || AsciiUpper(mask[m]) == AsciiUpper(name[n]))) {
            ++m;
            ++n;
        } else if (star != std::string_view::npos) {
            m = star + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

}  // namespace

// Beyond plain wildcards, two DOS rules:
// - "*.*" matches every name, also one without a dot;
// - a mask that ends in "." also matches a name without a dot that matches
//   the mask before that dot: "*." lists the names without an extension and
//   "README." finds README.
bool MatchesDosMask(std::string_view mask, std::string_view name) {
    if (mask.empty() || name.empty())
        return false;
    if (mask == "*.*")
        return true;
    if (MatchWildcards(mask, name))
        return true;
    if (mask.back() == '.' && name.find('.') == std::string_view::npos) {
        return MatchWildcards(mask.substr(0, mask.size() - 1), name);
    }
    return false;
}

std::string_view PatternDirectory(std::string_view pattern) {
    // What stands up to the last separator, or the drive alone ("A:*.BIN").
    const std::size_t separator = pattern.find_last_of("\\/");
    if (separator != std::string_view::npos)
        return pattern.substr(0, separator + 1);
    if (pattern.size() >= 2 && IsAsciiLetter(pattern[0]) && pattern[1] == ':')
        return pattern.substr(0, 2);
    return {};
}

#ifndef _WIN32  // windows/dir_search_windows.cpp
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
#endif

}  // namespace platform
