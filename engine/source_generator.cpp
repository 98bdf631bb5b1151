// SPDX-License-Identifier: MIT
#include "engine/source_generator.hpp"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

// The module's text is written with its CR LF line ends, as a text file of
// the old system stores it; names go in as they stand.

// The glue module's local map and the base routine number, after the end
// of the global map reference; the initialisation procedure supplies the
// line end of BINID's declaration.
constexpr std::string_view kLocalMap =
    "\t.\r\n"
    "\r\n"
    "\t!*** Begin Local Map\r\n"
    "\tMAP\r\n"
    "\t\tMODULE('XPKLINK')\r\n"
    "\t\t\tBINSTRING(SHORT),STRING,C,NAME('BINSTRING')\r\n"
    "\t\t\tBINSHORT(SHORT),SHORT,C,NAME('BINSHORT')\r\n"
    "\t\t\tBINLONG(SHORT),LONG,C,NAME('BINLONG')\r\n"
    "\t\t\tBINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')\r\n"
    "\t\t\tBINPROC(SHORT),C,NAME('BINPROC')\r\n"
    "\t\t\tBININIT(SHORT,STRING),SHORT,NAME('BININIT')\r\n"
    "\t..\r\n"
    "\r\n"
    "BINID\tSHORT";

// How a type code reads in the module: as a parameter in a prototype line,
// after the comma that stands before every parameter but the first (no
// word for None and codes 6 to 255); as a function's result there, its
// comma included (nothing for None: a procedure); and the wrapper's last
// lines.
struct TypeWords {
    std::string_view comma_parameter;
    std::string_view comma_result;
    std::string_view wrapper_tail;
};

constexpr TypeWords kTypeWords[] = {
    {",", "", "\r\n\tBINPROC(ROUTINEID)\r\n\tRETURN\r\n"},              // None
    {",*STRING", ",STRING", "\r\n\tRETURN(BINSTRING(ROUTINEID))\r\n"},  // String
    {",SHORT", ",SHORT", "\r\n\tRETURN(BINSHORT(ROUTINEID))\r\n"},      // Short
    {",LONG", ",LONG", "\r\n\tRETURN(BINLONG(ROUTINEID))\r\n"},         // Long
    {",SREAL", ",SREAL", "\r\n\tRETURN(BINSREAL(ROUTINEID))\r\n"},      // Real
    {",SREAL", ",SREAL", "\r\n\tRETURN(BINSREAL(ROUTINEID))\r\n"},      // Real2
};

std::string_view CommaParameter(TypeCode code) {
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(kTypeWords) ? kTypeWords[index].comma_parameter : ",";
}

// The parser gives None, or String to Real; a code beyond those reads as
// REAL.
const TypeWords& ResultWords(TypeCode code) {
    const auto index = static_cast<std::size_t>(code);
    return kTypeWords[std::min(index, static_cast<std::size_t>(TypeCode::Real))];
}

// Every parameter's name in order, between commas: A to Z, then AA, AB, ...
const std::string kParameterNames = [] {
    std::string names;
    for (int i = 0; i < kMaxParameters; ++i) {
        if (i > 0)
            names += ',';
        if (i >= 26)
            names += static_cast<char>('A' + i / 26 - 1);
        names += static_cast<char>('A' + i % 26);
    }
    return names;
}();

// A wrapper's parameter list: the first `count` names (count from 1 to 64),
// of one letter up to the 26th, two after it.
std::string_view ParameterNames(std::size_t count) {
    const std::size_t length = count <= 26 ? 2 * count - 1 : 3 * count - 27;
    return std::string_view(kParameterNames).substr(0, length);
}

// A name in capitals (ASCII only), as the global map reference has it.
void AppendUpper(std::string& out, std::string_view name) {
    for (const char c : name)
        out += platform::AsciiUpper(c);
}

// A name inside a string literal: every apostrophe doubled.
void AppendQuoted(std::string& out, std::string_view name, bool upper = false) {
    for (const char c : name) {
        out += upper ? platform::AsciiUpper(c) : c;
        if (c == '\'')
            out += c;
    }
}

void AppendNumber(std::string& out, int value) {
    char digits[12];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

// Piece 4 without its indent and ",C": the name as stored, the parameters'
// words between commas (an empty place for a code without a word), and a
// function's result.
void AppendGlobalMapEntry(std::string& out, const InterfaceRoutine& routine) {
    out += routine.name;
    out += '(';
    const std::span<const TypeCode> types = routine.parameters.used();
    for (std::size_t i = 0; i < types.size(); ++i)
        out += CommaParameter(types[i]).substr(i == 0 ? 1 : 0);
    out += ')';
    if (routine.return_type != TypeCode::None)
        out += ResultWords(routine.return_type).comma_result;
}

// Piece 8: a routine's wrapper, after an empty line: its head with the
// parameters' names, the body with its number, the call that its result
// takes.
void AppendWrapper(std::string& out, const InterfaceRoutine& routine, int number) {
    out += "\r\n";
    out += routine.name;
    out += routine.return_type != TypeCode::None ? "\t\tFUNCTION" : "\t\tPROCEDURE";
    const std::size_t count = routine.parameters.used().size();
    if (count > 0) {
        out += '(';
        out += ParameterNames(count);
        out += ')';
    }
    out += "\r\nROUTINEID\tSHORT\r\n\tCODE\r\n\tROUTINEID = BINID+";
    AppendNumber(out, number);
    out += ResultWords(routine.return_type).wrapper_tail;
}

// At least the module's size, so that it is written without growing: the
// fixed text and the names it carries (the load name's apostrophes doubled
// at most), and for each routine its two lines of names and at most 11
// bytes a parameter (",*STRING" and ",AB").
std::size_t SizeBound(const InterfaceList& interfaces, const ConversionRequest& request) {
    std::size_t bound = 512 + kLocalMap.size() + 2 * request.carriedName().size();
    for (const InterfaceRoutine& routine : interfaces)
        bound += 128 + 2 * routine.name.size() + 11 * routine.parameters.used().size();
    return bound;
}

}  // namespace

std::string_view ParameterName(int index) {
    const auto i = static_cast<std::size_t>(index);
    const std::size_t start = i < 26 ? 2 * i : 52 + 3 * (i - 26);
    return std::string_view(kParameterNames).substr(start, i < 26 ? 1 : 2);
}

std::string GlobalMapEntry(const InterfaceRoutine& routine) {
    std::string entry;
    entry.reserve(routine.name.size() + 16 + 8 * routine.parameters.used().size());
    AppendGlobalMapEntry(entry, routine);
    return entry;
}

std::string GenerateModule(const InterfaceList& interfaces, const ConversionRequest& request) {
    const std::string_view binary_base = BaseName(request.carriedName());
    std::string module;
    module.reserve(SizeBound(interfaces, request));

    // Pieces 1 to 3: the member line and the head of the global map
    // reference, its names in capitals.
    module += "\tMEMBER('?')\r\n\t!*** BEGIN GLOBAL MAP REFERENCE\r\n\tMODULE('";
    AppendQuoted(module, BaseName(request.source_file_name), true);
    module += "')\r\n\t\tINIT_";
    AppendUpper(module, binary_base);
    module += "\r\n";

    // Piece 4: one prototype line per routine.
    for (const InterfaceRoutine& routine : interfaces) {
        module += "\t\t";
        AppendGlobalMapEntry(module, routine);
        module += ",C\r\n";
    }

    // Pieces 5 and 6: the end of the global map reference and the local map.
    module += kLocalMap;

    // Piece 7: the initialisation procedure.
    module += "\r\nINIT_";
    module += binary_base;
    module += "\tPROCEDURE\r\n\tCODE\r\n\tBINID = BININIT(";
    AppendNumber(module, static_cast<std::int8_t>(request.allow_swap));
    module += ",'";
    AppendQuoted(module, request.carriedName());
    module += "')\r\n";

    // Piece 8: the wrappers, numbered from 1 in the binary's order.
    int number = 0;
    for (const InterfaceRoutine& routine : interfaces)
        AppendWrapper(module, routine, ++number);
    return module;
}

}  // namespace engine
