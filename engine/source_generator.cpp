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

// The glue module's local map and the base routine number, after the end
// of the global map reference; the initialisation procedure supplies the
// line end of BINID's declaration.
constexpr std::string_view kLocalMap = R"(	.

	!*** Begin Local Map
	MAP
		MODULE('XPKLINK')
			BINSTRING(SHORT),STRING,C,NAME('BINSTRING')
			BINSHORT(SHORT),SHORT,C,NAME('BINSHORT')
			BINLONG(SHORT),LONG,C,NAME('BINLONG')
			BINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')
			BINPROC(SHORT),C,NAME('BINPROC')
			BININIT(SHORT,STRING),SHORT,NAME('BININIT')
	..

BINID	SHORT)";

// How a type code reads in the module: as a parameter in a prototype line
// (no word for None and codes 6 to 255), as a function's result there (no
// word and no comma for None: a procedure), and the wrapper's last lines.
struct TypeWords {
    std::string_view parameter;
    std::string_view result;
    std::string_view wrapper_tail;
};

constexpr TypeWords kTypeWords[] = {
    {"", "", "\n\tBINPROC(ROUTINEID)\n\tRETURN\n"},               // None
    {"*STRING", "STRING", "\n\tRETURN(BINSTRING(ROUTINEID))\n"},  // String
    {"SHORT", "SHORT", "\n\tRETURN(BINSHORT(ROUTINEID))\n"},      // Short
    {"LONG", "LONG", "\n\tRETURN(BINLONG(ROUTINEID))\n"},         // Long
    {"SREAL", "SREAL", "\n\tRETURN(BINSREAL(ROUTINEID))\n"},      // Real
    {"SREAL", "SREAL", "\n\tRETURN(BINSREAL(ROUTINEID))\n"},      // Real2
};

const TypeWords& ParameterWords(TypeCode code) {
    static constexpr TypeWords kNoType{};
    const auto index = static_cast<std::size_t>(code);
    return index < std::size(kTypeWords) ? kTypeWords[index] : kNoType;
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

// The module as it grows, piece by piece. Its own text is given with "\n"
// line ends, each stored as CR LF, as a text file of the old system stores
// it; names go in as they stand.
class ModuleWriter {
  public:
    explicit ModuleWriter(std::size_t expected_size) { module_.reserve(expected_size); }

    void text(std::string_view text) {
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos;) {
            module_ += text.substr(0, end);
            module_ += "\r\n";
            text.remove_prefix(end + 1);
        }
        module_ += text;
    }
    void name(std::string_view name) { module_ += name; }
    void upperName(std::string_view name) {
        for (const char c : name)
            module_ += platform::AsciiUpper(c);
    }
    // A name inside a string literal: every apostrophe doubled.
    void quotedName(std::string_view name, bool upper = false) {
        for (const char c : name) {
            module_ += upper ? platform::AsciiUpper(c) : c;
            if (c == '\'')
                module_ += c;
        }
    }
    void number(int value) {
        char digits[12];
        const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        module_.append(digits, static_cast<std::size_t>(end - digits));
    }

    std::string finish() { return std::move(module_); }

  private:
    std::string module_;
};

// Piece 8: a routine's wrapper, after an empty line: its head with the
// parameters' names, the body with its number, the call that its result
// takes.
void Wrapper(const InterfaceRoutine& routine, int number, ModuleWriter& module) {
    const bool is_function = routine.return_type != TypeCode::None;
    module.text("\n");
    module.name(routine.name);
    module.text(is_function ? "\t\tFUNCTION" : "\t\tPROCEDURE");
    const std::size_t count = routine.parameters.used().size();
    if (count > 0) {
        module.text("(");
        module.name(ParameterNames(count));
        module.text(")");
    }
    module.text("\nROUTINEID\tSHORT\n\tCODE\n\tROUTINEID = BINID+");
    module.number(number);
    module.text(ResultWords(routine.return_type).wrapper_tail);
}

// At least the module's size, so that it is written without growing: the
// fixed text and the names it carries (the load name's apostrophes doubled
// at most), and for each routine its two lines of names and at most 11
// bytes a parameter (",*STRING" and ",AB").
std::size_t SizeBound(const InterfaceList& interfaces, const StoredRequest& request) {
    std::size_t bound = 512 + kLocalMap.size() + 2 * request.load_name.size();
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

// Piece 4 without its indent and ",C": the name as stored, the parameters'
// words between commas (an empty place for a code without a word), and a
// function's result.
std::string GlobalMapEntry(const InterfaceRoutine& routine) {
    const std::span<const TypeCode> types = routine.parameters.used();
    std::string entry;
    entry.reserve(routine.name.size() + 16 + 8 * types.size());
    entry += routine.name;
    entry += '(';
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0)
            entry += ',';
        entry += ParameterWords(types[i]).parameter;
    }
    entry += ')';
    if (routine.return_type != TypeCode::None) {
        entry += ',';
        entry += ResultWords(routine.return_type).result;
    }
    return entry;
}

std::string GenerateModule(const InterfaceList& interfaces, const StoredRequest& request) {
    const std::string_view binary_base = BaseName(request.load_name);
    ModuleWriter module(SizeBound(interfaces, request));

    // Pieces 1 to 3: the member line and the head of the global map
    // reference, its names in capitals.
    module.text("\tMEMBER('?')\n\t!*** BEGIN GLOBAL MAP REFERENCE\n\tMODULE('");
    module.quotedName(BaseName(request.source_file_name), true);
    module.text("')\n\t\tINIT_");
    module.upperName(binary_base);
    module.text("\n");

    // Piece 4: one prototype line per routine.
    for (const InterfaceRoutine& routine : interfaces) {
        module.text("\t\t");
        module.name(GlobalMapEntry(routine));
        module.text(",C\n");
    }

    // Pieces 5 and 6: the end of the global map reference and the local map.
    module.text(kLocalMap);

    // Piece 7: the initialisation procedure.
    module.text("\nINIT_");
    module.name(binary_base);
    module.text("\tPROCEDURE\n\tCODE\n\tBINID = BININIT(");
    module.number(static_cast<std::int8_t>(request.allow_swap));
    module.text(",'");
    module.quotedName(request.load_name);
    module.text("')\n");

    // Piece 8: the wrappers, numbered from 1 in the binary's order.
    int number = 0;
    for (const InterfaceRoutine& routine : interfaces)
        Wrapper(routine, ++number, module);
    return module.finish();
}

}  // namespace engine
