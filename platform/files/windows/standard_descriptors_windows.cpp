// SPDX-License-Identifier: MIT
#include "platform/files/standard_descriptors.hpp"

#include <fcntl.h>
#include <io.h>

#include <cstdlib>

namespace platform {

// A program started without a standard handle has no descriptor 0, 1 or 2
// for it, and the first file it opens would take that number: the stream
// would then write into that file. The null device takes the place first.
void OpenClosedStandardDescriptors() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (_get_osfhandle(fd) != -1)
            continue;
        const int opened = _open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (opened < 0)
            std::_Exit(127);
        if (opened != fd) {
            const bool moved = _dup2(opened, fd) == 0;
            _close(opened);
            if (!moved)
                std::_Exit(127);
        }
    }
}

}  // namespace platform
