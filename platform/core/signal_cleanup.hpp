// SPDX-License-Identifier: MIT
#pragma once
// When a signal ends the program (Ctrl-C, SIGTERM, SIGHUP, a fatal error, ...
// every signal whose default action ends it), the registered exit-cleanup
// files are removed first, and the signal then ends the program as its
// default action does, so the parent sees the signal. A signal that was
// ignored when the program started (as under nohup) stays ignored.
// Everything done at signal time is async-signal-safe. One instance at a
// time.

namespace platform {

class SignalCleanup {
  public:
    // Installs the handlers. then, if given, runs at signal time once the
    // files are removed (to give a terminal back, say); it must be
    // async-signal-safe and must not wait for anything.
    explicit SignalCleanup(void (*then)() noexcept = nullptr);
    // Puts the previous handlers back.
    ~SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;

    // Does the clean-up of a signal and ends the program as the signal's
    // default action does (for SIGINT: as Ctrl-C in a cooked terminal would).
    [[noreturn]] static void endBySignal(int sig) noexcept;
};

}  // namespace platform
