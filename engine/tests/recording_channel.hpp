// SPDX-License-Identifier: MIT
#pragma once
// A user channel that records what the engine shows, for the engine's tests.

#include <cstddef>
#include <string>
#include <vector>

#include "engine/conversion_engine.hpp"
#include "platform/core/program_exit.hpp"

namespace engine::testing {

// Records what the engine shows; can end the program from the halt window
// the way the Halt button does, and can want no progress lines.
class RecordingChannel final : public UserChannel {
  public:
    void addProgressLine(const char* text, std::size_t length) override {
        lines.emplace_back(text, length);
    }
    bool wantsProgressLines() const override { return want_lines; }
    void showHaltWindow(const char* text, std::size_t length) override {
        messages.emplace_back(text, length);
        if (halt)
            throw platform::ProgramExit{0};
    }

    std::vector<std::string> lines;
    std::vector<std::string> messages;
    bool halt = false;
    bool want_lines = true;
};

}  // namespace engine::testing
