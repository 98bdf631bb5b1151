// SPDX-License-Identifier: MIT
#include "platform/files/held_name.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>

#include "platform/core/system_reason.hpp"
#include "platform/files/posix/kernel_files.hpp"

namespace platform {
namespace {

// Walks a path one part at a time, holding the directory reached by descriptor, and hands back the
// last directory together with the final name, which need not exist yet. The parts still to walk
// wait in a queue; a symbolic link is read here and its own parts go to the front of that queue.
// Results are errno-style codes, 0 for success, and the caller's HeldName is assigned only on
// success.
constexpr int kMaxLinks = 40;

// The parts of a path between its slashes; a path that ends in a slash ends
// in "." here, so that it is known to name a directory.
void PushParts(std::string_view path, std::deque<std::string>& parts) {
    std::deque<std::string> mine;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
        // Doubled and leading slashes give no part: "/a//b" yields a and b.
        if (end > start)
            mine.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (!path.empty() && path.back() == '/')
        mine.emplace_back(".");
    // In front of what is left: with b still to walk, a link to x/y makes the queue x, y, b.
    parts.insert(parts.begin(), mine.begin(), mine.end());
}

// O_NOFOLLOW makes the open fail if a link takes the directory's place after it was looked at, so
// no link is followed unchecked.
int OpenDir(int at, const char* name) {
    return ::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The kernel's rule for links with fs.protected_symlinks set.
bool MayFollow(int dir, const struct stat& link) {
    if (link.st_uid == ::geteuid())
        return true;
    struct stat parent;
    if (::fstat(dir, &parent) != 0)
        return false;
    // In a sticky directory that all may write to, such as one of mode 1777, another user's link
    // is followed only if the directory's owner made it.
    const bool shared = (parent.st_mode & S_ISVTX) != 0 && (parent.st_mode & S_IWOTH) != 0;
    return !shared || parent.st_uid == link.st_uid;
}

}  // namespace

int HoldLastName(const std::string& host_path, HeldName& held, ProcLinks proc_links) {
    if (host_path.empty())
        return ENOENT;
    std::deque<std::string> parts;
    PushParts(host_path, parts);
    FileDescriptor dir(OpenDir(AT_FDCWD, host_path.front() == '/' ? "/" : "."));
    if (!dir)
        return errno;
    // Counted over the whole walk, so that links leading to each other end in ELOOP at the 41st.
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        if (part == "." || part == "..") {
            if (last)
                return EISDIR;
            if (part == "..") {
                dir = FileDescriptor(OpenDir(dir.get(), ".."));
                if (!dir)
                    return errno;
            }
            continue;
        }
        struct stat st;
        if (::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            // Only the last name may be missing; a missing directory on the way is an error.
            if (errno == ENOENT && last) {
                held = {std::move(dir), part};
                return 0;
            }
            return errno;
        }
        if (S_ISLNK(st.st_mode)) {
            if (++links > kMaxLinks)
                return ELOOP;
            if (!MayFollow(dir.get(), st))
                return EACCES;
            // What a link of /proc reads is a description, not a path; only
            // the kernel can follow it, to the open file or directory that it
            // stands for.
            if (IsOnProc(dir.get())) {
                if (proc_links == ProcLinks::Refused)
                    return kNotRegularFile;
                if (last) {
                    held = {std::move(dir), part};
                    return 0;
                }
                dir = FileDescriptor(
                    ::openat(dir.get(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!dir)
                    return errno;
                continue;
            }
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(dir.get(), part.c_str(), target, sizeof target);
            if (length < 0)
                return errno;
            // readlinkat cuts a long target without an error, so a full buffer counts as too long.
            if (length == 0 || static_cast<std::size_t>(length) >= sizeof target)
                return length == 0 ? ENOENT : ENAMETOOLONG;
            const std::string_view link(target, static_cast<std::size_t>(length));
            PushParts(link, parts);
            // A relative target goes on from the directory that holds the link, which dir still
            // is.
            if (link.front() == '/') {
                dir = FileDescriptor(OpenDir(AT_FDCWD, "/"));
                if (!dir)
                    return errno;
            }
            continue;
        }
        if (last) {
            held = {std::move(dir), part};
            return 0;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        dir = FileDescriptor(OpenDir(dir.get(), part.c_str()));
        if (!dir)
            return errno;
    }
    // Only a path of "/" alone, or of slashes, comes here.
    return EISDIR;
}

}  // namespace platform
