// SPDX-License-Identifier: MIT
#pragma once
// Where the source generator's text goes.

#include <cstddef>

namespace engine {

// Takes the text as written, line feeds as "\n".
class TextOutput {
  public:
    virtual void write(const char* text, std::size_t length) = 0;

  protected:
    ~TextOutput() = default;
};

}  // namespace engine
