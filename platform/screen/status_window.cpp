#include "platform/screen/status_window.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/screen/window.hpp"

namespace platform {

namespace {

constexpr int kRow = 3, kCol = 5, kRows = 20, kCols = 72;
constexpr Attr kBody = 0x1F, kHeading = 0x1E, kFrame = 0x1B;
constexpr int kTextCols = kCols - 4;
constexpr std::size_t kMaxFiles = 6;

std::vector<std::string> OpenFiles() {
    namespace fs = std::filesystem;
    // The descriptors are listed first and read once the listing is closed,
    // so that the listing's own descriptor no longer resolves.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    std::vector<std::pair<int, std::string>> files;
    for (const fs::path& entry : entries) {
        std::error_code linkError;
        const fs::path target = fs::read_symlink(entry, linkError);
        if (linkError) {
            continue;
        }
        files.emplace_back(std::atoi(entry.filename().c_str()), target.string());
    }
    std::sort(files.begin(), files.end());
    std::vector<std::string> lines;
    for (const auto& [fd, target] : files) {
        lines.push_back("  " + std::to_string(fd) + "  " + target);
    }
    if (ec) {
        lines.push_back("  (not available)");
    }
    return lines;
}

std::vector<std::string> Memory() {
    std::vector<std::string> lines;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        for (const char* key : {"VmSize:", "VmRSS:", "VmPeak:", "VmData:"}) {
            if (line.rfind(key, 0) == 0) {
                std::istringstream in(line.substr(std::char_traits<char>::length(key)));
                std::string amount, unit;
                in >> amount >> unit;
                lines.push_back("  " + std::string(key) + " " + amount + " " + unit);
            }
        }
    }
    if (lines.empty()) {
        lines.push_back("  (not available)");
    }
    return lines;
}

}  // namespace

std::vector<std::string> StatusLines(const Console& console) {
    std::vector<std::string> lines;
    std::vector<std::string> files = OpenFiles();
    lines.push_back("Open files: " + std::to_string(files.size()));
    const std::size_t shownFiles = std::min(files.size(), kMaxFiles);
    lines.insert(lines.end(), files.begin(), files.begin() + static_cast<long>(shownFiles));
    if (files.size() > shownFiles) {
        lines.push_back("  ... and " + std::to_string(files.size() - shownFiles) + " more");
    }
    lines.push_back("Memory:");
    for (auto& m : Memory()) {
        lines.push_back(std::move(m));
    }
    lines.push_back("Open windows: " + std::to_string(console.windows().size()));
    int n = 0;
    for (const Window* w : console.windows()) {
        const WindowDef& d = w->definition();
        lines.push_back("  " + std::to_string(++n) + ". rows " + std::to_string(d.row) + "-" +
                        std::to_string(d.row + d.rows - 1) + ", columns " + std::to_string(d.col) +
                        "-" + std::to_string(d.col + d.cols - 1) + ", " +
                        std::to_string(d.fields.size()) + " fields");
    }
    return lines;
}

void ShowStatusWindow(Console& console) {
    // Gathered before the window opens, so that it lists what was open when
    // System was pressed.
    std::vector<std::string> lines = StatusLines(console);
    std::string top(kCols, static_cast<char>(0xCD));
    top.front() = static_cast<char>(0xC9);
    top.back() = static_cast<char>(0xBB);
    std::string bottom(kCols, static_cast<char>(0xCD));
    bottom.front() = static_cast<char>(0xC8);
    bottom.back() = static_cast<char>(0xBC);
    const std::string title = " System ";
    const std::string footer = " Press any key to return ";
    WindowDef def{kRow,
                  kCol,
                  kRows,
                  kCols,
                  {Paint{1, 1, kRows, kCols, ' ', kBody}, Paint{2, 1, kRows - 1, 1, 0xBA, kFrame},
                   Paint{2, kCols, kRows - 1, kCols, 0xBA, kFrame}},
                  {Text{1, 1, top, kFrame}, Text{kRows, 1, bottom, kFrame},
                   Text{1, (kCols - static_cast<int>(title.size())) / 2 + 1, title, kHeading},
                   Text{kRows, (kCols - static_cast<int>(footer.size())) / 2 + 1, footer, kFrame}},
                  {}};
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
    Window w(console, std::move(def));
    console.screen().cursorVisible = false;
    for (;;) {
        const Event e = console.waitEvent();
        if (e.type == Event::Type::Key && e.key == Key::F1) {
            console.beep();  // F1 only beeps, here as everywhere
            continue;
        }
        if (e.type == Event::Type::Key || e.mouse == MouseAction::Click ||
            e.mouse == MouseAction::DoubleClick) {
            break;
        }
    }
}

}  // namespace platform
