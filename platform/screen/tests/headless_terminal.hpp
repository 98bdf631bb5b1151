// SPDX-License-Identifier: MIT
#pragma once
// A terminal without a terminal, for component tests: events are queued in,
// the last presented screen is read out.

#include <deque>
#include <functional>
#include <stdexcept>

#include "platform/screen/terminal.hpp"

namespace platform {

// Thrown by waitEvent when the queue is empty and no idle handler refills it,
// so that a test never hangs.
struct HeadlessInputExhausted : std::runtime_error {
    HeadlessInputExhausted() : std::runtime_error("headless terminal: no more input") {}
};

class HeadlessTerminal : public Terminal {
  public:
    void present(const Screen& screen) override;
    Event waitEvent() override;
    void beep() override { ++beeps; }
    // Counts the checks and runs on_interrupt_check, which may throw to stand
    // for a Ctrl-C that ends the program.
    void checkInterrupt() override {
        ++interrupt_checks;
        if (on_interrupt_check)
            on_interrupt_check(*this);
    }

    void push(Event e) { input.push_back(e); }
    void push(Key k) { input.push_back(Event::ofKey(k)); }
    // Queues the characters of a text as typed keys.
    void type(std::string_view text);

    std::deque<Event> input;
    // Called when input is empty and an event is wanted; it may queue more
    // (or throw to end the test). Without it the terminal throws
    // HeadlessInputExhausted.
    std::function<void(HeadlessTerminal&)> on_idle;

    std::function<void(HeadlessTerminal&)> on_interrupt_check;
    int interrupt_checks = 0;

    Screen shown;  // the screen as last presented
    int presents = 0;
    int beeps = 0;
};

}  // namespace platform
