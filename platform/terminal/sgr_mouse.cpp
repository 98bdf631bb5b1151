// SPDX-License-Identifier: MIT
#include "platform/terminal/sgr_mouse.hpp"

#include <charconv>

namespace platform {

namespace {

// Bits 4, 8 and 16 of a button are Shift, Meta and Control; 32 marks motion.
SgrMouse::Kind KindOf(int button, bool press) {
    // Dropping the modifiers lets a Shift-click (4) count as button 0. Bit 32 stays, so a drag
    // with the left button (32) matches no case below and becomes Other.
    button &= ~(4 | 8 | 16);
    if (press && button == 0)
        return SgrMouse::Kind::LeftPress;
    if (press && button == 64)
        return SgrMouse::Kind::WheelUp;
    if (press && button == 65)
        return SgrMouse::Kind::WheelDown;
    return SgrMouse::Kind::Other;
}

}  // namespace

// For example, "65;20;13M" gives WheelDown at column 20, row 13.
std::optional<SgrMouse> ParseSgrMouse(std::string_view body) {
    if (body.empty() || (body.back() != 'M' && body.back() != 'm'))
        return std::nullopt;
    const bool press = body.back() == 'M';
    body.remove_suffix(1);
    int fields[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const char* end = body.data() + body.size();
        const auto [next, ec] = std::from_chars(body.data(), end, fields[k]);
        // from_chars reports a missing or overflowing number through ec but accepts a minus sign,
        // hence the separate test for negative values.
        if (ec != std::errc() || next == body.data() || fields[k] < 0)
            return std::nullopt;
        body.remove_prefix(static_cast<std::size_t>(next - body.data()));
        if (k < 2) {
            if (body.empty() || body.front() != ';')
                return std::nullopt;
            body.remove_prefix(1);
        }
    }
    // Text left after the third number spoils the whole report.
    if (!body.empty() || fields[1] < 1 || fields[2] < 1)
        return std::nullopt;
    SgrMouse m;
    m.col = fields[1];
    m.row = fields[2];
    m.kind = KindOf(fields[0], press);
    return m;
}

std::optional<SgrMouse> ParseX10Mouse(std::string_view body) {
    if (body.size() != 3)
        return std::nullopt;
    int values[3];
    for (std::size_t k = 0; k < 3; ++k) {
        // Through unsigned char a byte above 127 stays positive where char is signed: 0xC8 gives
        // 200 - 32 = 168.
        values[k] = static_cast<unsigned char>(body[k]) - 32;
        // The button may be 0 (byte 32); column and row start at 1 (byte 33).
        if (values[k] < 0 || (k > 0 && values[k] < 1))
            return std::nullopt;
    }
    // The low two bits 3 mark a release of whichever button; the wheel has
    // no release.
    const bool press = (values[0] & 3) != 3 || (values[0] & 64) != 0;
    SgrMouse m;
    m.kind = KindOf(values[0], press);
    m.col = values[1];
    m.row = values[2];
    return m;
}

}  // namespace platform
