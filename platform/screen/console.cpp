#include "platform/screen/console.hpp"

namespace platform {

namespace {
constexpr auto kFrame = std::chrono::nanoseconds(1'000'000'000 / 60);
}

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::present() {
    terminal_.present(screen_);
    pending_ = false;
    lastPresent_ = std::chrono::steady_clock::now();
}

void Console::presentPaced() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPresent_ < kFrame) {
        pending_ = true;
        return;
    }
    terminal_.present(screen_);
    pending_ = false;
    lastPresent_ = now;
}

void Console::flush() {
    if (pending_) {
        present();
    }
}

Event Console::waitEvent() {
    // The cursor or a field may have changed without a pending mark; the
    // terminal sends only what differs, so showing here is cheap.
    for (;;) {
        present();
        const Event e = terminal_.waitEvent();
        if (e.type == Event::Type::Mouse && e.mouse == MouseAction::Click) {
            clickWindows_ = windowChanges_;
        } else if (e.type == Event::Type::Mouse && e.mouse == MouseAction::DoubleClick &&
                   clickWindows_ && *clickWindows_ != windowChanges_) {
            continue;
        }
        return e;
    }
}

}  // namespace platform
