// SPDX-License-Identifier: MIT
#pragma once
// The signals that end a program when they arrive, for the handlers that
// clean up before the program ends (TerminalGuard, SignalCleanup).

#include <cstddef>

namespace platform {

inline constexpr std::size_t kMaxEndingSignals = 128;

struct EndingSignals {
    int signals[kMaxEndingSignals] = {};
    std::size_t count = 0;
};

// Every signal whose default action ends the program, the real-time ones
// included, apart from SIGKILL, which cannot be caught, and SIGPIPE and
// SIGXFSZ, which the program ignores so that a failed write is reported as
// one (IgnoreWriteSignals). Each signal once, those sent from outside first,
// then the fatal errors, then the real-time signals.
EndingSignals ListEndingSignals() noexcept;

}  // namespace platform
