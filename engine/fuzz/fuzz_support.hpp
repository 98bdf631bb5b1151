// SPDX-License-Identifier: MIT
#pragma once
// What the fuzz targets share: a user channel that records nothing.

#include <cstdint>
#include <cstdlib>

#include "engine/conversion_engine.hpp"

namespace engine::fuzzing {

class SilentChannel final : public UserChannel {
  public:
    void addProgressLine(const char* text, std::size_t length) override { touch(text, length); }
    void showHaltWindow(const char* text, std::size_t length) override { touch(text, length); }

  private:
    // Reads every byte handed over, so that a text shorter than its length
    // shows as a read outside the buffer.
    void touch(const char* text, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i)
            sum_ += static_cast<unsigned char>(text[i]);
        if (length >= 512 || text[length] != '\0')
            std::abort();
    }
    unsigned sum_ = 0;
};

}  // namespace engine::fuzzing
