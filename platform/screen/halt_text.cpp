// SPDX-License-Identifier: MIT
#include "platform/screen/halt_text.hpp"

namespace platform {

namespace {

// Turns a message into display lines: LayoutHaltText centres a short single line itself, and
// otherwise splits the text at its line ends and hands each piece to WrapParagraph, which appends
// to the shared vector. The pieces are views into the caller's text, copied only when a finished
// line is stored with its tabs made blanks.
bool IsBreak(char c) {
    return c == ' ' || c == '\t';
}

std::string_view CutTrailingBlanks(std::string_view s) {
    while (!s.empty() && IsBreak(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

std::string TabsAsBlanks(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c == '\t') {
            c = ' ';
        }
    }
    return out;
}

void WrapParagraph(std::string_view p, std::vector<std::string>& lines) {
    while (p.size() > kHaltTextCols) {
        // The last blank at or before column 46 ends the line; a blank in
        // column 46 lets a full line of 45 stand.
        std::size_t cut = std::string_view::npos;
        // The index runs from 45 down to 0, and p[45] exists because p holds more than 45 bytes
        // here.
        for (std::size_t i = kHaltTextCols + 1; i-- > 0;) {
            if (IsBreak(p[i])) {
                cut = i;
                break;
            }
        }
        std::string_view line;
        // With only blanks before the cut, breaking there would give an empty line, so 45 bytes
        // are taken instead. Two blanks and a 50-letter word give a line with 43 of the letters
        // and leave 7.
        if (cut == std::string_view::npos || CutTrailingBlanks(p.substr(0, cut)).empty()) {
            line = p.substr(0, kHaltTextCols);
            p.remove_prefix(kHaltTextCols);
        } else {
            line = p.substr(0, cut);
            p.remove_prefix(cut);
        }
        lines.push_back(TabsAsBlanks(CutTrailingBlanks(line)));
        while (!p.empty() && IsBreak(p.front())) {
            p.remove_prefix(1);
        }
    }
    // An empty paragraph also lands here and becomes an empty line, which keeps blank lines in the
    // message.
    lines.push_back(TabsAsBlanks(CutTrailingBlanks(p)));
}

}  // namespace

std::vector<std::string> LayoutHaltText(std::string_view text) {
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    std::vector<std::string> lines;
    const bool has_break = text.find_first_of("\r\n") != std::string_view::npos;
    if (!has_break && text.size() < kHaltTextCols) {
        // 5 bytes get 20 leading blanks; an empty text becomes one line of 22.
        const std::size_t left = (kHaltTextCols - text.size()) / 2;
        lines.push_back(std::string(left, ' ') + TabsAsBlanks(text));
        return lines;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t eol = text.find_first_of("\r\n", start);
        if (eol == std::string_view::npos) {
            WrapParagraph(text.substr(start), lines);
            break;
        }
        WrapParagraph(text.substr(start, eol - start), lines);
        start = eol + 1;
        if (text[eol] == '\r' && start < text.size() && text[start] == '\n') {
            ++start;  // CR LF is one line end
        }
        if (start == text.size()) {
            break;  // a final line end opens no empty line
        }
    }
    return lines;
}

}  // namespace platform
