// SPDX-License-Identifier: MIT
#include "platform/files/host_path.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/core/ascii.hpp"
#include "platform/core/cp437.hpp"
#include "platform/core/posix/dir_handle.hpp"
#include "platform/files/file_descriptor.hpp"

namespace platform {
namespace {

// A directory to look in by the *at calls; a link to one is followed.
FileDescriptor OpenDir(int at, const char* name) {
    return FileDescriptor(::openat(at, name, O_PATH | O_DIRECTORY | O_CLOEXEC));
}

bool EntryExists(const FileDescriptor& dir, const std::string& part) {
    struct stat st;
    return dir && ::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The first entry of the directory whose name equals part without regard to
// ASCII case, in the order the directory delivers them; empty if none.
std::string FindCaseless(const FileDescriptor& dir, const std::string& part) {
    if (!dir)
        return {};
    const int listed = ::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return {};
    const DirHandle handle(::fdopendir(listed));
    if (!handle) {
        ::close(listed);
        return {};
    }
    while (const dirent* entry = readdir(handle.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (EqualsIgnoringAsciiCase(name, part))
            return std::string(name);
    }
    return {};
}

std::vector<std::string> SplitOnSlash(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            parts.push_back(path.substr(start));
            return parts;
        }
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

}  // namespace

std::string HostPath(std::string_view dos_name) {
    if (dos_name.empty())
        return {};

    // A drive letter names no directory on the host: "C:X.QRN" is X.QRN in
    // the current directory, "C:" alone the current directory itself.
    if (dos_name.size() >= 2 && IsAsciiLetter(dos_name[0]) && dos_name[1] == ':') {
        dos_name.remove_prefix(2);
        if (dos_name.empty())
            return ".";
    }

    std::string typed = Cp437ToUtf8(dos_name);
    for (char& c : typed) {
        if (c == '\\')
            c = '/';
    }

    // Walk the parts: each part that exists as typed is kept; one that does
    // not is looked up in its directory without regard to case. From the
    // first part found in neither way on, the name stays as typed, so that a
    // new file gets the name the user gave it. Each directory on the way is
    // held open and looked in by the part's own name, so that a path of any
    // length is walked.
    std::vector<std::string> parts = SplitOnSlash(typed);
    const bool absolute = parts.front().empty();
    FileDescriptor dir = OpenDir(AT_FDCWD, absolute ? "/" : ".");
    std::string resolved;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        std::string& part = parts[i];
        if (i > 0)
            resolved += '/';
        if (part.empty() || part == "." || part == "..") {
            resolved += part;
            if (part == ".." && dir)
                dir = OpenDir(dir.get(), "..");
            continue;
        }
        if (!EntryExists(dir, part)) {
            std::string found = FindCaseless(dir, part);
            if (found.empty()) {
                // Not there in any case: this part and the rest as typed.
                resolved += part;
                for (std::size_t k = i + 1; k < parts.size(); ++k) {
                    resolved += '/';
                    resolved += parts[k];
                }
                return resolved;
            }
            part = std::move(found);
        }
        resolved += part;
        if (i + 1 < parts.size())
            dir = OpenDir(dir.get(), part.c_str());
    }
    return resolved;
}

}  // namespace platform
