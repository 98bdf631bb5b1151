// SPDX-License-Identifier: MIT
#include "platform/files/process_status.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace platform {

// Reports the process's own open descriptors and memory figures, read as text from /proc. The two
// functions share no state, and what cannot be read is left out of the result instead of raising
// an error.
OpenFiles ListOpenFiles() {
    namespace fs = std::filesystem;
    // The descriptors are listed first and read once the listing is closed,
    // so that the listing's own descriptor no longer resolves.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    OpenFiles open;
    // False when the listing could not be opened or broke off; the entries found until then are
    // still reported. A link that cannot be read below does not change it.
    open.complete = !ec;
    for (const fs::path& entry : entries) {
        std::error_code link_error;
        const fs::path target = fs::read_symlink(entry, link_error);
        if (link_error) {
            continue;
        }
        open.files.push_back(OpenFile{std::atoi(entry.filename().c_str()), target.string()});
    }
    std::sort(open.files.begin(), open.files.end(),
              [](const OpenFile& a, const OpenFile& b) { return a.descriptor < b.descriptor; });
    return open;
}

// A line such as "VmRSS:   1234 kB" becomes the figure VmRSS with "1234 kB". Figures come in the
// order of the file's lines, and the result is empty if it cannot be opened.
std::vector<MemoryFigure> MemoryUse() {
    std::vector<MemoryFigure> figures;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        for (const char* name : {"VmSize", "VmRSS", "VmPeak", "VmData"}) {
            const std::string key = std::string(name) + ":";
            if (line.rfind(key, 0) == 0) {
                std::istringstream in(line.substr(key.size()));
                std::string amount, unit;
                in >> amount >> unit;
                figures.push_back(MemoryFigure{name, amount + " " + unit});
            }
        }
    }
    return figures;
}

}  // namespace platform
