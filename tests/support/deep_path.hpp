// SPDX-License-Identifier: MIT
#pragma once
// A chain of directories whose relative path is longer than the system's
// PATH_MAX, and the files at its bottom, made, read and removed one
// directory at a time: no call that takes a whole path reaches that far.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Removes everything inside the open directory, by descriptors.
inline void RemoveContentsAt(int dir) {
    const int listed = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    std::vector<std::string> names;
    if (DIR* stream = ::fdopendir(listed)) {
        while (const dirent* entry = ::readdir(stream)) {
            const std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        ::closedir(stream);
    } else {
        ::close(listed);
    }
    for (const std::string& name : names) {
        struct stat st;
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
            const int sub =
                ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) {
                RemoveContentsAt(sub);
                ::close(sub);
            }
            ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dir, name.c_str(), 0);
        }
    }
}

class DeepPath {
  public:
    // Directories below base (of up to 250 characters each) whose path from
    // base, ending in "/", is `length` characters long.
    DeepPath(const std::filesystem::path& base, std::size_t length) {
        base_ = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base_ < 0 || length < 2)
            throw std::runtime_error("no deep path below " + base.string());
        bottom_ = ::dup(base_);
        std::size_t left = length;
        while (left > 0) {
            std::size_t part = std::min<std::size_t>(250, left - 1);
            if (left - (part + 1) == 1)
                --part;  // a last part of one character and its "/"
            const std::string name(part, 'd');
            if (first_.empty())
                first_ = name;
            if (::mkdirat(bottom_, name.c_str(), 0755) != 0)
                throw std::runtime_error("mkdirat in a deep path");
            const int next = ::openat(bottom_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(bottom_);
            bottom_ = next;
            if (bottom_ < 0)
                throw std::runtime_error("openat in a deep path");
            relative_ += name + "/";
            left -= part + 1;
        }
    }
    ~DeepPath() {
        if (bottom_ >= 0)
            ::close(bottom_);
        const int first = ::openat(base_, first_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (first >= 0) {
            RemoveContentsAt(first);
            ::close(first);
        }
        ::unlinkat(base_, first_.c_str(), AT_REMOVEDIR);
        ::close(base_);
    }
    DeepPath(const DeepPath&) = delete;
    DeepPath& operator=(const DeepPath&) = delete;

    // The path from base to the bottom directory, ending in "/".
    const std::string& relative() const { return relative_; }

    // A file in the bottom directory, written whole.
    void write(const std::string& name, std::string_view bytes) const {
        const int fd =
            ::openat(bottom_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        bool written = fd >= 0;
        while (written && !bytes.empty()) {
            const ssize_t put = ::write(fd, bytes.data(), bytes.size());
            written = put > 0;
            if (written)
                bytes.remove_prefix(static_cast<std::size_t>(put));
        }
        if (fd >= 0)
            ::close(fd);
        if (!written)
            throw std::runtime_error("cannot write " + name + " in a deep path");
    }
    // The bytes of a file in the bottom directory; empty when it is not there.
    std::string read(const std::string& name) const {
        std::string bytes;
        const int fd = ::openat(bottom_, name.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return bytes;
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        return bytes;
    }
    // The names in the bottom directory, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> names;
        const int listed = ::openat(bottom_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (DIR* stream = listed >= 0 ? ::fdopendir(listed) : nullptr) {
            while (const dirent* entry = ::readdir(stream)) {
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..")
                    names.emplace_back(name);
            }
            ::closedir(stream);
        } else if (listed >= 0) {
            ::close(listed);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    int base_ = -1;
    int bottom_ = -1;
    std::string first_;
    std::string relative_;
};

}  // namespace test_support
