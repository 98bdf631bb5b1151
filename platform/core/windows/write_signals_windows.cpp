// SPDX-License-Identifier: MIT
#include "platform/core/write_signals.hpp"

namespace platform {

// Windows ends no program for a failed write: a write to a closed pipe or a
// full disk fails and is reported like any other. Nothing to set.
void IgnoreWriteSignals() noexcept {}

}  // namespace platform
