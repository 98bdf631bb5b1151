// SPDX-License-Identifier: MIT
#pragma once
// The largest generation the form can be given: the routine table full, every
// routine a function of 64 parameters, and a prototype file that declares
// them all at its end. For the timings of the real program.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/harness/terminal_session.hpp"
#include "ui/tests/e2e_support.hpp"
#include "ui/tests/test_support.hpp"

namespace ui_test {

inline std::string RoutineName(int i) {
    char name[8];
    std::snprintf(name, sizeof name, "R%03d", i);
    return name;
}

// 255 functions of 64 parameters each, the types running round STRING,
// SHORT, LONG and REAL.
inline std::string WorstCaseBinary() {
    std::vector<XpkRoutine> routines;
    for (int i = 1; i <= 255; ++i) {
        XpkRoutine r{RoutineName(i), true, {}};
        for (int p = 0; p < 64; ++p) {
            r.params.push_back(static_cast<std::uint8_t>(p % 4));
        }
        routines.push_back(r);
    }
    return BuildXpk(routines);
}

// A prototype file of 65,471 bytes that declares every function in its last
// lines, after text that the search must pass over.
inline std::string WorstCasePrototypes() {
    std::string declarations;
    for (int i = 1; i <= 255; ++i) {
        declarations += "    FUNC(" + RoutineName(i) + "),LONG\r\n";
    }
    const std::size_t total = 65471;
    const std::string filler = "    PROC(FILLER),LONG\r\n";
    std::string text;
    while (text.size() + filler.size() + declarations.size() <= total) {
        text += filler;
    }
    const std::size_t rest = total - declarations.size() - text.size();
    if (rest > 0) {
        text += std::string(rest - 2, ' ') + "\r\n";
    }
    return text + declarations;
}

// The last lines of its progress list: the last routine's parameters 62 to
// 64.
inline std::vector<std::string> WorstCaseLastLines() {
    return {"Parameter Type         : SHORT ", "Parameter Type         : LONG  ",
            "Parameter Type         : SREAL "};
}

// The screen once the worst case is over: the module in place and the
// list's last lines shown, the cursor on the last.
inline bool WorstCaseFinished(const harness::TerminalSession& s, const fs::path& module) {
    if (!fs::exists(module))
        return false;
    const std::vector<std::string> last_lines = WorstCaseLastLines();
    const int first = s.cursorRow() - static_cast<int>(last_lines.size()) + 1;
    if (first < 1)
        return false;
    for (std::size_t i = 0; i < last_lines.size(); ++i) {
        if (s.text(first + static_cast<int>(i), s.cursorCol(), 31) != last_lines[i])
            return false;
    }
    return true;
}

#ifdef XPKLINK_PATH
// Writes the worst case's inputs into dir as WORST.BIN and WORST.CPY, starts
// xpklink there and types the names (WORST.QRN for the module): the cursor
// then stands on the generate button, and Enter starts the generation. Null
// when the form did not get there.
inline std::unique_ptr<harness::TerminalSession> StartWorstCase(const fs::path& dir) {
    WriteFile(dir / "WORST.BIN", WorstCaseBinary());
    WriteFile(dir / "WORST.CPY", WorstCasePrototypes());
    auto t = StartXpklink(dir.string());
    if (!t)
        return nullptr;
    TypeNames(*t, "WORST.BIN", "WORST.CPY", "WORST.QRN");
    t->send(harness::keys::kTab);  // check box
    t->send(harness::keys::kTab);  // generate button
    const bool there = t->waitFor([](const harness::TerminalSession& s) {
        return s.find(" Generate Interface Source ") ==
               harness::Place{s.cursorRow(), s.cursorCol()};
    });
    return there ? std::move(t) : nullptr;
}
#endif

}  // namespace ui_test
