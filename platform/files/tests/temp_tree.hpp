// SPDX-License-Identifier: MIT
#pragma once
// A temporary directory for one test, made current while the test runs and
// removed with everything in it afterwards, with files, directories and
// links made in it by relative path.

#include <dirent.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/posix/dir_handle.hpp"
#include "tests/support/file_bytes.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform::testing {

class TempTree : public test_support::TempDir {
  public:
    TempTree() : TempDir(Enter), root_(path().string()) {}

    const std::string& root() const { return root_; }

    // Paths are relative to the tree's root.
    void file(const std::string& path, const std::string& content = "x") const {
        test_support::WriteFile(root_ + "/" + path, content);
    }
    void dir(const std::string& path) const {
        std::filesystem::create_directories(root_ + "/" + path);
    }
    void link(const std::string& target, const std::string& path) const {
        std::filesystem::create_symlink(target, root_ + "/" + path);
    }

  private:
    std::string root_;
};

// The names of a directory in the order readdir delivers them, "." and ".."
// left out.
inline std::vector<std::string> ReaddirOrder(const std::string& dir) {
    std::vector<std::string> names;
    const DirHandle handle(opendir(dir.c_str()));
    if (!handle)
        return names;
    while (const dirent* entry = readdir(handle.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    return names;
}

}  // namespace platform::testing
