// SPDX-License-Identifier: MIT
#include "platform/screen/status_window.hpp"

#include <algorithm>

#include "platform/files/process_status.hpp"
#include "platform/screen/frame.hpp"
#include "platform/screen/window.hpp"

namespace platform {

namespace {

constexpr int kRow = 3, kCol = 5, kRows = 20, kCols = 72;
constexpr Attr kBody = 0x1F, kHeading = 0x1E, kFrame = 0x1B;
constexpr int kTextCols = kCols - 4;
constexpr std::size_t kMaxFiles = 6;

// Screen rows 3 to 22, columns 5 to 76: a frame with the title " System "
// and the footer " Press any key to return ", the lines inside from row 2,
// headings (lines that do not start with a blank) in their own colour. It
// has no fields: any key but F1, or a click, closes it.
WindowDef StatusWindowDefinition(std::vector<std::string> lines) {
    WindowDef def{.row = kRow, .col = kCol, .rows = kRows, .cols = kCols};
    def.paint = {Paint{1, 1, kRows, kCols, ' ', kBody}};
    const std::vector<Paint> frame = DoubleFrame(kRows, kCols, kFrame);
    def.paint.insert(def.paint.end(), frame.begin(), frame.end());
    def.texts = {
        CentredText(1, kCols, " System ", kHeading),
        CentredText(kRows, kCols, " Press any key to return ", kFrame),
    };
    const int room = kRows - 2;
    if (static_cast<int>(lines.size()) > room) {
        lines.resize(static_cast<std::size_t>(room));
        lines.back() = "  ...";
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& l = lines[i];
        if (static_cast<int>(l.size()) > kTextCols) {
            l.resize(static_cast<std::size_t>(kTextCols));
        }
        const bool heading = !l.empty() && l[0] != ' ';
        def.texts.push_back(Text{2 + static_cast<int>(i), 3, l, heading ? kHeading : kBody});
    }
    def.keys = KeyMap::Notice;
    return def;
}

}  // namespace

std::vector<std::string> StatusLines(const WindowStack& window_stack) {
    std::vector<std::string> lines;
    const OpenFiles open = ListOpenFiles();
    lines.push_back("Open files: " + std::to_string(open.files.size()));
    const std::size_t shown = std::min(open.files.size(), kMaxFiles);
    for (std::size_t i = 0; i < shown; ++i) {
        lines.push_back("  " + std::to_string(open.files[i].descriptor) + "  " +
                        open.files[i].name);
    }
    if (open.files.size() > shown) {
        lines.push_back("  ... and " + std::to_string(open.files.size() - shown) + " more");
    }
    if (!open.complete) {
        lines.push_back("  (not available)");
    }
    lines.push_back("Memory:");
    const std::vector<MemoryFigure> memory = MemoryUse();
    for (const MemoryFigure& m : memory) {
        lines.push_back("  " + m.name + ": " + m.amount);
    }
    if (memory.empty()) {
        lines.push_back("  (not available)");
    }
    const std::vector<const Window*> windows = window_stack.windows();
    lines.push_back("Open windows: " + std::to_string(windows.size()));
    int n = 0;
    for (const Window* w : windows) {
        const WindowDef& d = w->definition();
        lines.push_back("  " + std::to_string(++n) + ". rows " + std::to_string(d.row) + "-" +
                        std::to_string(d.row + d.rows - 1) + ", columns " + std::to_string(d.col) +
                        "-" + std::to_string(d.col + d.cols - 1) + ", " +
                        std::to_string(d.fields.size()) + " fields");
    }
    return lines;
}

void ShowStatusWindow(WindowStack& window_stack) {
    // Gathered before the window opens, so that it lists what was open when
    // System was pressed.
    Window window(window_stack, StatusWindowDefinition(StatusLines(window_stack)));
    window.run();
}

}  // namespace platform
