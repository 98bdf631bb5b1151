// SPDX-License-Identifier: MIT
#include "platform/screen/fields/button.hpp"

#include <algorithm>

namespace platform {

namespace {

// The lines of a caption: "|" ends a line and is not shown; a caption that
// ends in "|" has no empty line after it.
std::vector<std::string> CaptionLines(std::string_view caption) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < caption.size()) {
        const std::size_t bar = caption.find('|', start);
        if (bar == std::string_view::npos) {
            lines.emplace_back(caption.substr(start));
            break;
        }
        lines.emplace_back(caption.substr(start, bar - start));
        start = bar + 1;
    }
    if (lines.empty()) {
        lines.emplace_back();
    }
    return lines;
}

}  // namespace

ButtonControl::ButtonControl(const Button& def) : def_(def), lines_(CaptionLines(def.caption)) {
    if (def_.width > 0) {
        width_ = def_.width;
    } else {
        for (const std::string& line : lines_) {
            width_ = std::max(width_, static_cast<int>(line.size()));
        }
    }
    for (std::string& line : lines_) {
        if (static_cast<int>(line.size()) < width_) {
            line.resize(static_cast<std::size_t>(width_), ' ');
        }
    }
}

void ButtonControl::draw(FieldHost& host, bool focused) {
    const Attr attr = focused ? def_.focus_attr : def_.attr;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        host.put(def_.row + static_cast<int>(i), def_.col, lines_[i], attr);
    }
}

}  // namespace platform
