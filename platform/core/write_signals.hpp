// SPDX-License-Identifier: MIT
#pragma once
// Writes that fail instead of ending the program.

namespace platform {

// Ignores SIGPIPE and SIGXFSZ, so that a write to a closed pipe or beyond
// the file-size limit (ulimit -f) fails with EPIPE or EFBIG and is reported
// like any failed write, instead of killing the program halfway. Called
// first thing at program start.
void IgnoreWriteSignals() noexcept;

}  // namespace platform
