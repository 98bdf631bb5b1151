// SPDX-License-Identifier: MIT
#pragma once
// The clock example, the conversion that every layer of the program is
// checked against: its binary, its prototype file, the progress lines that
// reading the binary gives, and its module (the golden file
// clock_example.qrn beside this header).

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

// SETALARM(SHORT, STRING), DAYNUM(STRING) returning LONG, TICKS() returning
// REAL.
std::string ClockBinary();
// Declares DAYNUM and TICKS, CR LF line ends, behind a comment line.
std::string ClockPrototypes();

// The progress lines that reading the clock binary gives, in order.
std::vector<std::string> ClockProgressLines();

// What --list prints for the clock binary: with its prototype file (the
// return types named), and without one (",?" for a function's).
std::string ClockListing();
std::string ClockListingWithoutPrototypes();

// The module as the golden file holds it: the binary typed as
// c:\libs\clock.bin, the module C:\APP\CLOCKLNK.QRN, swapping allowed.
// Throws when the file cannot be read or has lost its CR LF line ends.
std::string ClockGoldenModule();

// The same module for other typed names: the binary's name as typed, the
// module's base name, and the binary's base name as typed, which names the
// initialisation procedure. Throws when the golden file lacks a text it
// replaces.
std::string ClockModule(const std::string& binary_name, const std::string& module_base,
                        const std::string& init_base = "clock");

// Writes clock.bin and clock.cpy into a directory.
void WriteClockFiles(const std::filesystem::path& dir);

}  // namespace test_support
