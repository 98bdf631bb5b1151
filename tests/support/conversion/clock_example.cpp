// SPDX-License-Identifier: MIT
#include "tests/support/conversion/clock_example.hpp"

#include <stdexcept>

#include "tests/support/conversion/xpk_builder.hpp"
#include "tests/support/file_bytes.hpp"

namespace test_support {

// The flag is true for exactly the two routines that ClockPrototypes gives a return type; SETALARM
// has none. The order here is also that of the progress lines and listings below.
std::string ClockBinary() {
    return BuildXpk(
        {{"SETALARM", false, {Short, String}}, {"DAYNUM", true, {String}}, {"TICKS", true, {}}});
}

std::string ClockPrototypes() {
    return "! Prototypes of the clock module\r\n"
           "    FUNC(DAYNUM),LONG\r\n"
           "    FUNC(TICKS),REAL\r\n";
}

// The entries carry no line ends. A routine without parameters, such as TICKS, still has its count
// line, with 0 and no type line after it.
std::vector<std::string> ClockProgressLines() {
    return {
        "Number Of Routines     : 3",      "Procedure Name         : SETALARM",
        "Number Parameters      : 2",      "Parameter Type         : SHORT",
        "Parameter Type         : STRING", "Procedure Name         : DAYNUM",
        "Number Parameters      : 1",      "Parameter Type         : STRING",
        "Procedure Name         : TICKS",  "Number Parameters      : 0",
    };
}

// Joins both inputs: parameters come from the binary, return types from the prototypes, where REAL
// is listed as SREAL. Lines end in LF alone, unlike the prototypes.
std::string ClockListing() {
    return "SETALARM(SHORT,*STRING)\nDAYNUM(*STRING),LONG\nTICKS(),SREAL\n";
}

// SETALARM reads the same as with prototypes, since it returns nothing; only the two return types
// become "?".
std::string ClockListingWithoutPrototypes() {
    return "SETALARM(SHORT,*STRING)\nDAYNUM(*STRING),?\nTICKS(),?\n";
}

std::string ClockGoldenModule() {
    const std::string module = ReadFile(XPK_CLOCK_GOLDEN_MODULE);
    if (module.empty())
        throw std::runtime_error("cannot read " XPK_CLOCK_GOLDEN_MODULE);
    // A checkout that turned CR LF into LF would compare every module wrong.
    for (std::size_t at = module.find('\n'); at != std::string::npos;
         at = module.find('\n', at + 1)) {
        // Testing for position 0 first keeps at - 1 from wrapping around.
        if (at == 0 || module[at - 1] != '\r')
            throw std::runtime_error(XPK_CLOCK_GOLDEN_MODULE " has a line end without CR");
    }
    // The loop above accepts a text whose last line is unended, so the end is checked separately.
    if (module.size() < 2 || module.compare(module.size() - 2, 2, "\r\n") != 0)
        throw std::runtime_error(XPK_CLOCK_GOLDEN_MODULE " does not end with CR LF");
    return module;
}

std::string ClockModule(const std::string& binary_name, const std::string& module_base,
                        const std::string& init_base) {
    std::string module = ClockGoldenModule();
    const auto replace = [&module](const std::string& from, const std::string& to) {
        // Only the first match is replaced, and a missing one throws, so a changed golden module
        // cannot pass through unadapted.
        const std::size_t at = module.find(from);
        if (at == std::string::npos)
            throw std::runtime_error("no " + from + " in the golden module");
        module.replace(at, from.size(), to);
    };
    replace("BININIT(1,'c:\\libs\\clock.bin')", "BININIT(1,'" + binary_name + "')");
    replace("MODULE('CLOCKLNK')", "MODULE('" + module_base + "')");
    // The tab and PROCEDURE in the pattern tie the match to the definition, not to another mention
    // of INIT_clock.
    replace("INIT_clock\tPROCEDURE", "INIT_" + init_base + "\tPROCEDURE");
    return module;
}

void WriteClockFiles(const std::filesystem::path& dir) {
    WriteFile(dir / "clock.bin", ClockBinary());
    WriteFile(dir / "clock.cpy", ClockPrototypes());
}

}  // namespace test_support
