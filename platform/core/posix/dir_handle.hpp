// SPDX-License-Identifier: MIT
#pragma once
// An open directory stream, closed when the handle goes.

#include <dirent.h>

#include <memory>

namespace platform {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

}  // namespace platform
