// SPDX-License-Identifier: MIT
#pragma once
// What the program itself holds: its open files and its memory, for the
// System status window.

#include <string>
#include <vector>

namespace platform {

struct OpenFile {
    int descriptor;
    std::string name;  // what the descriptor refers to
};

struct OpenFiles {
    std::vector<OpenFile> files;  // by descriptor, without the one that read them
    bool complete = true;         // false when the system told only part, or nothing
};

// The files the process has open.
OpenFiles ListOpenFiles();

struct MemoryFigure {
    std::string name;    // VmSize, VmRSS, VmPeak, VmData
    std::string amount;  // with its unit, "1234 kB"
};

// The process's memory use; empty when the system does not tell.
std::vector<MemoryFigure> MemoryUse();

}  // namespace platform
