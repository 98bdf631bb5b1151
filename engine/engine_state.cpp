#include "engine/engine_state.hpp"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace engine {

std::size_t ConversionEngine::State::Format(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(MessageText, sizeof MessageText, format, args);
    va_end(args);
    if (written < 0) {
        MessageText[0] = '\0';
        return 0;
    }
    // vsnprintf cuts what does not fit and still ends the text with a NUL.
    const auto length = static_cast<std::size_t>(written);
    return length < sizeof MessageText ? length : sizeof MessageText - 1;
}

void ConversionEngine::State::StoreName(char (&buffer)[platform::kMaxNameLength + 1],
                                        std::string_view name) {
    std::memset(buffer, 0, sizeof buffer);
    const std::size_t length =
        name.size() < platform::kMaxNameLength ? name.size() : platform::kMaxNameLength;
    // An empty view may carry no pointer at all.
    if (length > 0)
        std::memcpy(buffer, name.data(), length);
}

}  // namespace engine
