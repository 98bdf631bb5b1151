// SPDX-License-Identifier: MIT
#include "tests/support/temp_dir.hpp"

#include <stdlib.h>

#include <cerrno>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <system_error>

namespace test_support {

namespace fs = std::filesystem;

// Makes a directory under a name not yet taken, optionally enters it, and undoes both in the
// destructor. A non-empty previous_ is what tells the destructor that the working directory has to
// be restored.
TempDir::TempDir(Mode mode) {
#ifdef _WIN32
    // No mkdtemp: a random name, made anew while it is taken.
    std::random_device random;
    for (int attempt = 0;; ++attempt) {
        const fs::path candidate =
            fs::temp_directory_path() / ("xpklink-test-" + std::to_string(random()));
        // A name already taken gives false and another try, up to 101 in all; other errors throw.
        if (fs::create_directory(candidate)) {
            path_ = fs::canonical(candidate);
            break;
        }
        if (attempt == 100)
            throw std::runtime_error("no temporary directory in " +
                                     fs::temp_directory_path().string());
    }
#else
    std::string pattern = (fs::temp_directory_path() / "xpklink-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = fs::canonical(pattern);
#endif
    if (mode == Enter) {
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Leaving comes before removing, since Windows refuses to delete a process's working
    // directory. Errors are dropped because a destructor must not throw.
    if (!previous_.empty())
        fs::current_path(previous_, ignored);
    fs::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view name) const {
    return (path_ / name).string();
}

std::vector<std::string> TempDir::names() const {
    return NamesIn(path_);
}

std::vector<std::string> NamesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives entries in no specified order, so sorting lets tests compare whole
    // lists.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support
