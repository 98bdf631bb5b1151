// SPDX-License-Identifier: MIT
#include "platform/core/write_signals.hpp"

#include <signal.h>

namespace platform {

// Sets both signals to ignored for the whole process, so a write returns -1 with EPIPE or EFBIG
// instead.
void IgnoreWriteSignals() noexcept {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    sigaction(SIGXFSZ, &ignore, nullptr);
}

}  // namespace platform
