// SPDX-License-Identifier: MIT
#include "platform/terminal/sgr_mouse.hpp"

#include <charconv>

namespace platform {

// Strips the final letter, then consumes the numbers from the front: "0;12;5M" gives a LeftPress
// at column 12, row 5.
std::optional<SgrMouse> ParseSgrMouse(std::string_view body) {
    if (body.empty() || (body.back() != 'M' && body.back() != 'm'))
        return std::nullopt;
    const bool press = body.back() == 'M';
    body.remove_suffix(1);
    int fields[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const char* end = body.data() + body.size();
        const auto [next, ec] = std::from_chars(body.data(), end, fields[k]);
        // from_chars accepts a minus sign, hence the check for negatives; a number too large for
        // int sets ec.
        if (ec != std::errc() || next == body.data() || fields[k] < 0)
            return std::nullopt;
        body.remove_prefix(static_cast<std::size_t>(next - body.data()));
        if (k < 2) {
            if (body.empty() || body.front() != ';')
                return std::nullopt;
            body.remove_prefix(1);
        }
    }
    // Text left after the third number, as in "0;12;5;1M", makes the report malformed.
    if (!body.empty() || fields[1] < 1 || fields[2] < 1)
        return std::nullopt;
    SgrMouse m;
    m.col = fields[1];
    m.row = fields[2];
    // Bits 4, 8 and 16 are Shift, Meta and Control; 32 marks motion.
    const int button = fields[0] & ~(4 | 8 | 16);
    // The motion bit stays in button, so a drag (32) is Other, while Shift with wheel up (68)
    // becomes 64. A release keeps the default kind, Other.
    if (press && button == 0) {
        m.kind = SgrMouse::Kind::LeftPress;
    } else if (press && button == 64) {
        m.kind = SgrMouse::Kind::WheelUp;
    } else if (press && button == 65) {
        m.kind = SgrMouse::Kind::WheelDown;
    }
    return m;
}

}  // namespace platform
