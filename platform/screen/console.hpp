#pragma once
// The program's one screen: the virtual cells, the terminal that shows them
// and the stack of open windows.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen/screen.hpp"
#include "platform/screen/terminal.hpp"

namespace platform {

class Window;

class Console {
  public:
    explicit Console(Terminal& terminal);

    Screen& screen() { return screen_; }
    const Screen& screen() const { return screen_; }
    Terminal& terminal() { return terminal_; }

    // Shows the screen now.
    void present();
    // Shows the screen unless it was shown less than a frame (1/60 s) ago;
    // then the showing is left pending and done by the next present(),
    // presentPaced() after the frame, or wait for input. For output that
    // comes in bursts, such as progress lines while a generation runs.
    void presentPaced();
    // Shows a pending screen, if any.
    void flush();

    // Waits for the next input event, showing any pending screen first. The
    // second press of a double click is passed on only while the windows are
    // those that took its first press; once that press opened or closed a
    // window, the second is dropped rather than acting in the new one.
    Event waitEvent();
    void beep() { terminal_.beep(); }

    // Open windows, outermost first; kept by Window itself.
    const std::vector<const Window*>& windows() const { return windows_; }

  private:
    friend class Window;
    Terminal& terminal_;
    Screen screen_;
    std::vector<const Window*> windows_;
    unsigned windowChanges_ = 0;            // counts windows opened and closed
    std::optional<unsigned> clickWindows_;  // windowChanges_ at the last click
    bool pending_ = false;
    std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace platform
