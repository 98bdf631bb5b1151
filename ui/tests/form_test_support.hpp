// SPDX-License-Identifier: MIT
#pragma once
// A main form on the headless terminal whose halt window records its
// messages, and a script of steps that run whenever the terminal runs out of
// input.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/program_exit.hpp"
#include "platform/screen/tests/headless_terminal.hpp"
#include "platform/screen/window_stack.hpp"
#include "ui/main_form.hpp"

namespace ui_test {

// The halt window's messages are recorded; Halt is chosen in the message
// whose index is halt_at.
class RecordingForm : public ui::MainForm {
  public:
    using MainForm::MainForm;
    void showHaltWindow(const char* text, std::size_t length) override {
        messages.emplace_back(text, length);
        if (static_cast<int>(messages.size()) - 1 == halt_at) {
            throw platform::ProgramExit{0};
        }
    }
    std::vector<std::string> messages;
    int halt_at = -1;
};

// Steps run one by one, each when the terminal has no more input: a step
// looks at the screen and queues the next keys.
class Script {
  public:
    explicit Script(platform::HeadlessTerminal& terminal) {
        terminal.on_idle = [this](platform::HeadlessTerminal& t) {
            if (steps_.empty()) {
                throw platform::HeadlessInputExhausted();
            }
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step(t);
        };
    }
    void then(std::function<void(platform::HeadlessTerminal&)> step) {
        steps_.push_back(std::move(step));
    }
    bool done() const { return steps_.empty(); }

  private:
    std::deque<std::function<void(platform::HeadlessTerminal&)>> steps_;
};

inline std::string Padded(std::string_view text, std::size_t length) {
    std::string s(text);
    s.resize(length, ' ');
    return s;
}

}  // namespace ui_test
