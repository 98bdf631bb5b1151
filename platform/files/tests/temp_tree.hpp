#pragma once
// A temporary directory for one test, made current while the test runs and
// removed with everything in it afterwards.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::testing {

class TempTree {
  public:
    TempTree() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/xpk-files-XXXXXX";
        if (!mkdtemp(templ.data()))
            throw std::runtime_error("mkdtemp failed");
        root_ = std::filesystem::canonical(templ).string();
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(root_);
    }
    ~TempTree() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
        std::filesystem::remove_all(root_, ec);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }

    // Paths are relative to the tree's root.
    void File(const std::string& path, const std::string& content = "x") const {
        std::ofstream(root_ + "/" + path, std::ios::binary) << content;
    }
    void Dir(const std::string& path) const {
        std::filesystem::create_directories(root_ + "/" + path);
    }
    void Link(const std::string& target, const std::string& path) const {
        std::filesystem::create_symlink(target, root_ + "/" + path);
    }

  private:
    std::string root_;
    std::filesystem::path previous_;
};

// The names of a directory in the order readdir delivers them, "." and ".."
// left out.
inline std::vector<std::string> ReaddirOrder(const std::string& dir) {
    std::vector<std::string> names;
    DIR* handle = opendir(dir.c_str());
    if (!handle)
        return names;
    while (const dirent* entry = readdir(handle)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(handle);
    return names;
}

}  // namespace platform::testing
