// SPDX-License-Identifier: MIT
#include "engine/source_generator.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

// One piece of the module, assembled in a fixed line buffer and written with
// one call. A piece longer than the buffer (a prototype line of very many
// string parameters) is written in parts, whole and in order.
class Piece {
  public:
    explicit Piece(TextOutput& output) : output_(output) {}

    Piece& operator<<(std::string_view text) {
        while (!text.empty()) {
            if (used_ == kCapacity)
                flush();
            const std::size_t room = kCapacity - used_;
            const std::size_t take = text.size() < room ? text.size() : room;
            std::memcpy(line_ + used_, text.data(), take);
            used_ += take;
            text.remove_prefix(take);
        }
        return *this;
    }

    Piece& operator<<(int number) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        return *this << std::string_view(digits, static_cast<std::size_t>(end - digits));
    }

    // A string literal's content: every apostrophe doubled.
    Piece& quoted(std::string_view text) {
        for (char c : text) {
            *this << std::string_view(&c, 1);
            if (c == '\'')
                *this << "'";
        }
        return *this;
    }

    void upperCase() {
        for (std::size_t i = 0; i < used_; ++i)
            line_[i] = platform::AsciiUpper(line_[i]);
    }

    void flush() {
        if (used_ > 0)
            output_.write(line_, used_);
        used_ = 0;
    }

  private:
    static constexpr std::size_t kCapacity = 511;
    TextOutput& output_;
    char line_[kCapacity + 1];
    std::size_t used_ = 0;
};

// A code without a word (kNone, 6 to 255) writes nothing.
std::string_view ParameterTypeWord(TypeCode code) {
    switch (code) {
        case TypeCode::String:
            return "*STRING";
        case TypeCode::Short:
            return "SHORT";
        case TypeCode::Long:
            return "LONG";
        case TypeCode::Real:
        case TypeCode::Real2:
            return "SREAL";
        case TypeCode::None:
            break;
    }
    return "";
}

// Results are kString to kReal; a procedure (kNone) has no word.
std::string_view ReturnTypeWord(TypeCode code) {
    switch (code) {
        case TypeCode::String:
            return "STRING";
        case TypeCode::Short:
            return "SHORT";
        case TypeCode::Long:
            return "LONG";
        default:
            return "SREAL";
    }
}

std::string_view WrapperTail(TypeCode return_type) {
    switch (return_type) {
        case TypeCode::None:
            return "\n\tBINPROC(ROUTINEID)\n\tRETURN\n";
        case TypeCode::String:
            return "\n\tRETURN(BINSTRING(ROUTINEID))\n";
        case TypeCode::Short:
            return "\n\tRETURN(BINSHORT(ROUTINEID))\n";
        case TypeCode::Long:
            return "\n\tRETURN(BINLONG(ROUTINEID))\n";
        default:
            return "\n\tRETURN(BINSREAL(ROUTINEID))\n";
    }
}

constexpr const char* kLocalMap =
    "\t!*** Begin Local Map\n"
    "\tMAP\n"
    "\t\tMODULE('XPKLINK')\n"
    "\t\t\tBINSTRING(SHORT),STRING,C,NAME('BINSTRING')\n"
    "\t\t\tBINSHORT(SHORT),SHORT,C,NAME('BINSHORT')\n"
    "\t\t\tBINLONG(SHORT),LONG,C,NAME('BINLONG')\n"
    "\t\t\tBINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')\n"
    "\t\t\tBINPROC(SHORT),C,NAME('BINPROC')\n"
    "\t\t\tBININIT(SHORT,STRING),SHORT,NAME('BININIT')\n"
    "\t..\n"
    "\n"
    "BINID\tSHORT";

}  // namespace

std::string_view BaseName(std::string_view name) {
    if ((name.size() > 1 && name[1] == ':') || (name.size() > 2 && name[2] == ':')) {
        name.remove_prefix(name.find(':') + 1);
    }
    const std::size_t separator = name.find_last_of("\\/");
    if (separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    for (std::size_t i = name.size(); i-- > 0;) {
        if (name[i] == '.' && (i + 1 == name.size() || name[i + 1] != '.')) {
            name = name.substr(0, i);
            break;
        }
    }
    return name.substr(0, 8);
}

std::string_view ParameterName(int index) {
    static constexpr auto kNames = [] {
        std::array<std::array<char, 2>, kMaxParameters> names{};
        for (int i = 0; i < kMaxParameters; ++i) {
            if (i < 26) {
                names[i] = {static_cast<char>('A' + i), '\0'};
            } else {
                names[i] = {static_cast<char>('A' + i / 26 - 1), static_cast<char>('A' + i % 26)};
            }
        }
        return names;
    }();
    const auto& name = kNames[static_cast<std::size_t>(index)];
    return {name.data(), index < 26 ? std::size_t{1} : std::size_t{2}};
}

void WriteInterfaceSource(const InterfaceList& interfaces, const StoredRequest& request,
                          TextOutput& output) {
    Piece piece(output);
    const std::string_view binary_base = BaseName(request.BinaryFileName);

    piece << "\tMEMBER('?')\n";
    piece.flush();

    piece << "\t!*** Begin Global Map Reference\n\tMODULE('";
    piece.quoted(BaseName(request.SourceFileName)) << "')\n";
    piece.upperCase();
    piece.flush();

    piece << "\t\tINIT_" << binary_base;
    piece.upperCase();
    piece << "\n";
    piece.flush();

    for (const InterfaceRoutine& routine : interfaces) {
        piece << "\t\t" << routine.name << "(";
        bool first = true;
        for (const TypeCode type : routine.parameters.used()) {
            if (!first)
                piece << ",";
            first = false;
            piece << ParameterTypeWord(type);
        }
        piece << ")";
        if (routine.return_type != TypeCode::None)
            piece << "," << ReturnTypeWord(routine.return_type);
        piece << ",C\n";
        piece.flush();
    }

    piece << "\t.\n\n";
    piece.flush();
    piece << kLocalMap;
    piece.flush();

    piece << "\nINIT_" << binary_base << "\tPROCEDURE\n\tCODE\n\tBINID = BININIT("
          << static_cast<int>(static_cast<std::int8_t>(request.AllowSwap)) << ",'";
    piece.quoted(request.BinaryFileName) << "')\n";
    piece.flush();

    int wrapper_number = 0;
    for (const InterfaceRoutine& routine : interfaces) {
        ++wrapper_number;
        piece << "\n"
              << routine.name << "\t\t"
              << (routine.return_type != TypeCode::None ? "FUNCTION" : "PROCEDURE");
        const int parameter_count = routine.parameters.count;
        if (parameter_count >= 1) {
            piece << "(";
            for (int i = 0; i < parameter_count; ++i) {
                if (i > 0)
                    piece << ",";
                piece << ParameterName(i);
            }
            piece << ")";
        }
        piece.flush();
        piece << "\nROUTINEID\tSHORT\n\tCODE\n\tROUTINEID = BINID+" << wrapper_number
              << WrapperTail(routine.return_type);
        piece.flush();
    }
}

}  // namespace engine
