// SPDX-License-Identifier: MIT
#pragma once
// A temporary directory for one test, and what a test asks of a directory.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// A fresh directory under the system's temporary directory (TMPDIR), by its
// canonical path, removed with everything in it when the object goes. Made
// with Enter, it is the process's working directory meanwhile.
class TempDir {
  public:
    enum Mode { Stay, Enter };

    explicit TempDir(Mode mode = Stay);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The path of a name inside the directory.
    std::string operator/(std::string_view name) const;
    // The names in the directory, sorted.
    std::vector<std::string> names() const;

  private:
    std::filesystem::path path_;
    std::filesystem::path previous_;  // the working directory before, with Enter
};

// The names in a directory, sorted; a temporary file left behind shows here.
std::vector<std::string> NamesIn(const std::filesystem::path& dir);

}  // namespace test_support
