// SPDX-License-Identifier: MIT
#include "platform/screen/tests/headless_terminal.hpp"

namespace platform {

// Presenting copies the whole screen, so later drawing leaves shown as it was; waitEvent hands out
// events in the order they were queued.
void HeadlessTerminal::present(const Screen& screen) {
    shown = screen;
    ++presents;
}

Event HeadlessTerminal::waitEvent() {
    if (input.empty() && on_idle) {
        on_idle(*this);
    }
    // Tested again, since on_idle may have queued nothing.
    if (input.empty()) {
        throw HeadlessInputExhausted();
    }
    Event e = input.front();
    input.pop_front();
    return e;
}

void HeadlessTerminal::type(std::string_view text) {
    for (char c : text) {
        input.push_back(Event::ofChar(static_cast<std::uint8_t>(c)));
    }
}

}  // namespace platform
