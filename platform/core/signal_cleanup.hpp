// SPDX-License-Identifier: MIT
#pragma once
// For a run without a terminal: when a signal ends the program (Ctrl-C,
// SIGTERM, SIGHUP, a fatal error, ...), the registered exit-cleanup files are
// removed first, and the signal then ends the program as its default action
// does, so the parent sees the signal. Everything done at signal time is
// async-signal-safe.

namespace platform {

class SignalCleanup {
  public:
    // Installs the handlers.
    SignalCleanup();
    // Puts the previous handlers back.
    ~SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
};

}  // namespace platform
