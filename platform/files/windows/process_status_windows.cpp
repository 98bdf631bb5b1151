// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include "platform/files/process_status.hpp"

namespace platform {

// Windows names no documented way to list the files a process holds open.
OpenFiles ListOpenFiles() {
    return OpenFiles{{}, false};
}

std::vector<MemoryFigure> MemoryUse() {
    std::vector<MemoryFigure> figures;
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return figures;
    const auto kilobytes = [](SIZE_T bytes) { return std::to_string(bytes / 1024) + " kB"; };
    figures.push_back({"WorkingSet", kilobytes(counters.WorkingSetSize)});
    figures.push_back({"PeakWorkingSet", kilobytes(counters.PeakWorkingSetSize)});
    figures.push_back({"PagefileUsage", kilobytes(counters.PagefileUsage)});
    return figures;
}

}  // namespace platform
