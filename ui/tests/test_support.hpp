// SPDX-License-Identifier: MIT
#pragma once
// Fixtures shared by the program's tests: a temporary working directory, XPK
// binaries and prototype files built in place, and the module text that the
// clock example must give.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.hpp"

namespace ui_test {

namespace fs = std::filesystem;

using test_support::TempDir;

inline void WriteFile(const fs::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Type bytes of parameter descriptors as the binary stores them.
enum ParamType : std::uint8_t { String = 0, Short = 1, Long = 2, Real = 3 };

struct XpkRoutine {
    std::string name;  // at most 12 characters
    bool function = false;
    std::vector<std::uint8_t> params;
};

// The header ("BIO", six unread bytes, the count), then per routine its
// 17-byte descriptor and its 7-byte parameter descriptors. declared_count
// overrides the routine count in the header (for truncated binaries).
inline std::string BuildXpk(const std::vector<XpkRoutine>& routines, int declared_count = -1) {
    std::string out = "BIO";
    out.append(6, '\0');
    out.push_back(static_cast<char>(declared_count < 0 ? routines.size() : declared_count));
    for (const XpkRoutine& r : routines) {
        std::string name = r.name;
        name.resize(13, '\0');
        out += name;
        out.append(2, '\0');
        out.push_back(r.function ? 1 : 0);
        out.push_back(static_cast<char>(r.params.size()));
        for (std::uint8_t type : r.params) {
            out.push_back(static_cast<char>(type));
            out.append(6, '\0');
        }
    }
    return out;
}

// The clock module: SETALARM(SHORT, STRING), DAYNUM(STRING) returning LONG,
// TICKS() returning REAL.
inline std::string ClockBinary() {
    return BuildXpk(
        {{"SETALARM", false, {Short, String}}, {"DAYNUM", true, {String}}, {"TICKS", true, {}}});
}

inline std::string ClockPrototypes() {
    return "! Prototypes of the clock module\r\n"
           "    FUNC(DAYNUM),LONG\r\n"
           "    FUNC(TICKS),REAL\r\n";
}

// The progress lines that reading the clock binary gives, in order.
inline std::vector<std::string> ClockProgressLines() {
    return {
        "Number Of Routines     : 3",      "Procedure Name         : SETALARM",
        "Number Parameters      : 2",      "Parameter Type         : SHORT",
        "Parameter Type         : STRING", "Procedure Name         : DAYNUM",
        "Number Parameters      : 1",      "Parameter Type         : STRING",
        "Procedure Name         : TICKS",  "Number Parameters      : 0",
    };
}

// The module for the clock binary read as clock.bin, written as
// CLKLINK.QRN, with swapping allowed. Written out line by line: every line
// ends in CR LF.
inline std::string ExpectedClockModule() {
    const std::vector<std::string> lines = {
        "\tMEMBER('?')",
        "\t!*** BEGIN GLOBAL MAP REFERENCE",
        "\tMODULE('CLKLINK')",
        "\t\tINIT_CLOCK",
        "\t\tSETALARM(SHORT,*STRING),C",
        "\t\tDAYNUM(*STRING),LONG,C",
        "\t\tTICKS(),SREAL,C",
        "\t.",
        "",
        "\t!*** Begin Local Map",
        "\tMAP",
        "\t\tMODULE('XPKLINK')",
        "\t\t\tBINSTRING(SHORT),STRING,C,NAME('BINSTRING')",
        "\t\t\tBINSHORT(SHORT),SHORT,C,NAME('BINSHORT')",
        "\t\t\tBINLONG(SHORT),LONG,C,NAME('BINLONG')",
        "\t\t\tBINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')",
        "\t\t\tBINPROC(SHORT),C,NAME('BINPROC')",
        "\t\t\tBININIT(SHORT,STRING),SHORT,NAME('BININIT')",
        "\t..",
        "",
        "BINID\tSHORT",
        "INIT_clock\tPROCEDURE",
        "\tCODE",
        "\tBINID = BININIT(1,'clock.bin')",
        "",
        "SETALARM\t\tPROCEDURE(A,B)",
        "ROUTINEID\tSHORT",
        "\tCODE",
        "\tROUTINEID = BINID+1",
        "\tBINPROC(ROUTINEID)",
        "\tRETURN",
        "",
        "DAYNUM\t\tFUNCTION(A)",
        "ROUTINEID\tSHORT",
        "\tCODE",
        "\tROUTINEID = BINID+2",
        "\tRETURN(BINLONG(ROUTINEID))",
        "",
        "TICKS\t\tFUNCTION",
        "ROUTINEID\tSHORT",
        "\tCODE",
        "\tROUTINEID = BINID+3",
        "\tRETURN(BINSREAL(ROUTINEID))",
    };
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Writes clock.bin and clock.cpy into a directory.
inline void WriteClockFiles(const fs::path& dir) {
    WriteFile(dir / "clock.bin", ClockBinary());
    WriteFile(dir / "clock.cpy", ClockPrototypes());
}

}  // namespace ui_test
