// SPDX-License-Identifier: MIT
#include "engine/source_generator.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

// --- the module's fixed texts ---------------------------------------------

constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kMemberLine = "\tMEMBER('?')\r\n";

// The global map reference: its head, the module's base name in capitals,
// then the INIT_ prototype with the binary's base name in capitals.
constexpr std::string_view kGlobalMapHead =
    "\t!*** BEGIN GLOBAL MAP REFERENCE\r\n"
    "\tMODULE('";
constexpr std::string_view kGlobalMapModuleEnd = "')\r\n";
constexpr std::string_view kInitPrototype = "\t\tINIT_";

// A prototype line: "\t\t", NAME, "(", the parameter words, ")", for a
// function "," and its result's word, then ",C".
constexpr std::string_view kPrototypeIndent = "\t\t";
constexpr std::string_view kPrototypeEnd = ",C\r\n";

// The end of the global map reference, the glue module's local map and the
// base routine number.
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
    "BINID\tSHORT\r\n";

// The initialisation procedure: INIT_, the binary's base name as typed, the
// head, the swap flag, then the binary's name in the literal.
constexpr std::string_view kInitName = "INIT_";
constexpr std::string_view kInitHead =
    "\tPROCEDURE\r\n"
    "\tCODE\r\n"
    "\tBINID = BININIT(";
constexpr std::string_view kInitLoadName = ",'";
constexpr std::string_view kInitEnd = "')\r\n";

// A wrapper, after an empty line: NAME, "\t\t", PROCEDURE or FUNCTION and
// the parameter list; the body with the routine's number, then the tail of
// its result's row.
constexpr std::string_view kWrapperNameEnd = "\t\t";
constexpr std::string_view kWrapperBody =
    "\r\n"
    "ROUTINEID\tSHORT\r\n"
    "\tCODE\r\n"
    "\tROUTINEID = BINID+";

// --- one row per type code --------------------------------------------------

// How a type code reads in the module: as a parameter in a prototype line
// (None and codes 6 to 255: no word), as a function's result there (None:
// a procedure, no word), the glue function of the local map that its
// wrapper calls, and the wrapper's last lines.
struct TypeRow {
    TypeCode code;
    std::string_view parameter_word;
    std::string_view return_word;
    std::string_view glue_function;
    std::string_view wrapper_tail;
};

constexpr TypeRow kTypeRows[] = {
    {TypeCode::None, "", "", "BINPROC", "\tBINPROC(ROUTINEID)\r\n\tRETURN\r\n"},
    {TypeCode::String, "*STRING", "STRING", "BINSTRING", "\tRETURN(BINSTRING(ROUTINEID))\r\n"},
    {TypeCode::Short, "SHORT", "SHORT", "BINSHORT", "\tRETURN(BINSHORT(ROUTINEID))\r\n"},
    {TypeCode::Long, "LONG", "LONG", "BINLONG", "\tRETURN(BINLONG(ROUTINEID))\r\n"},
    {TypeCode::Real, "SREAL", "SREAL", "BINSREAL", "\tRETURN(BINSREAL(ROUTINEID))\r\n"},
    {TypeCode::Real2, "SREAL", "SREAL", "BINSREAL", "\tRETURN(BINSREAL(ROUTINEID))\r\n"},
};

// Whether text holds name followed at once by after.
constexpr bool HasCall(std::string_view text, std::string_view name, std::string_view after) {
    for (std::size_t at = text.find(name); at != std::string_view::npos;
         at = text.find(name, at + 1)) {
        if (text.substr(at + name.size()).starts_with(after))
            return true;
    }
    return false;
}

// Each row stands at its code, its parameter word fits 7 characters (see
// kParameterWords), and its tail calls the glue function that the local map
// declares.
constexpr bool RowsAgree() {
    for (std::size_t i = 0; i < std::size(kTypeRows); ++i) {
        const TypeRow& row = kTypeRows[i];
        if (static_cast<std::size_t>(row.code) != i || row.parameter_word.size() > 7 ||
            !HasCall(row.wrapper_tail, row.glue_function, "(ROUTINEID)") ||
            !HasCall(kLocalMap, row.glue_function, "(SHORT),"))
            return false;
    }
    return true;
}
static_assert(RowsAgree());

// Every code's parameter word after its comma, by code (only the comma for
// the codes without a row), in 8 bytes: the longest, ",*STRING", fills them.
struct CommaWord {
    std::array<char, 8> bytes;
    std::uint8_t length;
};

constexpr auto kParameterWords = [] {
    std::array<CommaWord, 256> words{};
    for (CommaWord& word : words)
        word = {{','}, 1};
    for (const TypeRow& row : kTypeRows) {
        CommaWord& word = words[static_cast<std::size_t>(row.code)];
        std::copy(row.parameter_word.begin(), row.parameter_word.end(), word.bytes.begin() + 1);
        word.length = static_cast<std::uint8_t>(1 + row.parameter_word.size());
    }
    return words;
}();

// The 8-byte copies of a prototype line's last words stay inside the module:
// the local map follows every prototype line.
static_assert(kLocalMap.size() >= sizeof(CommaWord::bytes));

// The parser gives None or String to Real; a code beyond those reads as REAL.
constexpr const TypeRow& ResultRow(TypeCode code) {
    const auto index = static_cast<std::size_t>(code);
    return kTypeRows[std::min(index, static_cast<std::size_t>(TypeCode::Real))];
}

// --- parameter names ----------------------------------------------------------

// Every parameter name, in order, separated by commas: a wrapper's list of
// n parameters is the first ParameterListLength(n) characters.
constexpr auto kParameterList = [] {
    std::array<char, 26 * 2 + (kMaxParameters - 26) * 3 - 1> list{};
    std::size_t at = 0;
    for (int i = 0; i < kMaxParameters; ++i) {
        if (i > 0)
            list[at++] = ',';
        if (i >= 26)
            list[at++] = static_cast<char>('A' + i / 26 - 1);
        list[at++] = static_cast<char>('A' + i % 26);
    }
    return list;
}();

constexpr std::size_t ParameterOffset(int index) {
    return index < 26 ? 2 * static_cast<std::size_t>(index)
                      : 52 + 3 * static_cast<std::size_t>(index - 26);
}

constexpr std::size_t ParameterListLength(int count) {
    return ParameterOffset(count - 1) + (count <= 26 ? 1 : 2);
}

static_assert(ParameterListLength(kMaxParameters) == kParameterList.size());

// --- composing the module ---------------------------------------------------

// A number in decimal, without leading zeros or blanks.
class Decimal {
  public:
    explicit Decimal(int value)
        : length_(static_cast<std::size_t>(
              std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_)) {}
    operator std::string_view() const { return {digits_, length_}; }
    std::size_t size() const { return length_; }

  private:
    char digits_[12];
    std::size_t length_;
};

// Counts the bytes that ModuleWriter writes for the same calls.
class ModuleSize {
  public:
    void put(std::string_view text) { size_ += text.size(); }
    void put(char) { ++size_; }
    void upper(std::string_view text) { size_ += text.size(); }
    void quoted(std::string_view text) {
        size_ += text.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\''));
    }
    void quotedUpper(std::string_view text) { quoted(text); }
    void parameterTypes(std::span<const TypeCode> types) {
        size_ += types.empty() ? 2 : 1;
        for (const TypeCode type : types)
            size_ += kParameterWords[static_cast<std::size_t>(type)].length;
    }
    void number(int value) { size_ += Decimal(value).size(); }

    std::size_t size() const { return size_; }

  private:
    std::size_t size_ = 0;
};

// Writes the module into a block that ModuleSize has measured.
class ModuleWriter {
  public:
    explicit ModuleWriter(char* start) : next_(start) {}

    void put(std::string_view text) {
        std::memcpy(next_, text.data(), text.size());
        next_ += text.size();
    }
    void put(char c) { *next_++ = c; }
    void upper(std::string_view text) {
        for (const char c : text)
            *next_++ = platform::AsciiUpper(c);
    }
    // A string literal's content: every apostrophe doubled.
    void quoted(std::string_view text) {
        for (const char c : text) {
            *next_++ = c;
            if (c == '\'')
                *next_++ = c;
        }
    }
    void quotedUpper(std::string_view text) {
        for (const char c : text) {
            *next_++ = platform::AsciiUpper(c);
            if (c == '\'')
                *next_++ = c;
        }
    }
    // "(", the parameters' words separated by commas, ")". Each word is
    // copied with its comma as all 8 bytes of its entry; what lands beyond
    // the word is written over by what follows it, and a prototype line is
    // always followed by more than 7 bytes (its end and the local map). The
    // first word's comma becomes the "(".
    void parameterTypes(std::span<const TypeCode> types) {
        char* const open = next_;
        for (const TypeCode type : types) {
            const CommaWord& word = kParameterWords[static_cast<std::size_t>(type)];
            std::memcpy(next_, word.bytes.data(), word.bytes.size());
            next_ += word.length;
        }
        if (types.empty())
            ++next_;
        *open = '(';
        *next_++ = ')';
    }
    void number(int value) { put(Decimal(value)); }

    const char* end() const { return next_; }

  private:
    char* next_;
};

template <class Module>
void PrototypeLine(const InterfaceRoutine& routine, Module& module) {
    module.put(kPrototypeIndent);
    module.put(routine.name);
    module.parameterTypes(routine.parameters.used());
    const TypeRow& result = ResultRow(routine.return_type);
    if (result.code != TypeCode::None) {
        module.put(',');
        module.put(result.return_word);
    }
    module.put(kPrototypeEnd);
}

template <class Module>
void Wrapper(const InterfaceRoutine& routine, int number, Module& module) {
    const TypeRow& result = ResultRow(routine.return_type);
    module.put(kLineEnd);
    module.put(routine.name);
    module.put(kWrapperNameEnd);
    module.put(result.code == TypeCode::None ? "PROCEDURE" : "FUNCTION");
    const int count = static_cast<int>(routine.parameters.used().size());
    if (count > 0) {
        module.put('(');
        module.put(std::string_view(kParameterList.data(), ParameterListLength(count)));
        module.put(')');
    }
    module.put(kWrapperBody);
    module.number(number);
    module.put(kLineEnd);
    module.put(result.wrapper_tail);
}

template <class Module>
void Compose(const InterfaceList& interfaces, const StoredRequest& request, Module& module) {
    const std::string_view load_base = BaseName(request.load_name);

    module.put(kMemberLine);

    // The global map reference.
    module.put(kGlobalMapHead);
    module.quotedUpper(BaseName(request.source_file_name));
    module.put(kGlobalMapModuleEnd);
    module.put(kInitPrototype);
    module.upper(load_base);
    module.put(kLineEnd);
    for (const InterfaceRoutine& routine : interfaces)
        PrototypeLine(routine, module);

    module.put(kLocalMap);

    // The initialisation procedure.
    module.put(kInitName);
    module.put(load_base);
    module.put(kInitHead);
    module.number(static_cast<std::int8_t>(request.allow_swap));
    module.put(kInitLoadName);
    module.quoted(request.load_name);
    module.put(kInitEnd);

    // The wrappers, numbered from 1 in the binary's order.
    int number = 0;
    for (const InterfaceRoutine& routine : interfaces)
        Wrapper(routine, ++number, module);
}

}  // namespace

std::string_view ParameterName(int index) {
    return {kParameterList.data() + ParameterOffset(index), index < 26 ? 1u : 2u};
}

std::string GenerateModule(const InterfaceList& interfaces, const StoredRequest& request) {
    ModuleSize size;
    Compose(interfaces, request, size);
    std::string module(size.size(), '\0');
    ModuleWriter writer(module.data());
    Compose(interfaces, request, writer);
    assert(writer.end() == module.data() + module.size());
    return module;
}

void WriteInterfaceSource(const InterfaceList& interfaces, const StoredRequest& request,
                          TextOutput& output) {
    const std::string module = GenerateModule(interfaces, request);
    std::string_view rest = module;
    for (std::size_t end; (end = rest.find("\r\n")) != std::string_view::npos;) {
        output.write(rest.data(), end);
        output.write("\n", 1);
        rest.remove_prefix(end + 2);
    }
}

}  // namespace engine
