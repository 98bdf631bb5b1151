#include "engine/prototype_parser.hpp"

#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "platform/core/program_exit.hpp"

namespace engine {
namespace {

constexpr std::size_t kTokenSize = 256;  // 255 characters and a NUL
constexpr std::size_t kTextPadding = 64;

using DelimiterSet = std::array<bool, 256>;

constexpr DelimiterSet MakeSet(std::initializer_list<unsigned char> chars) {
    DelimiterSet set{};
    for (unsigned char c : chars)
        set[c] = true;
    return set;
}

constexpr DelimiterSet kKeywordSet = MakeSet({' ', '\t', '\n', '\r', '('});
constexpr DelimiterSet kNameSet = MakeSet({' ', '\t', ')'});
constexpr DelimiterSet kTypeSet = MakeSet({' ', '\t', ')', ','});

constexpr bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr unsigned char Upper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (Upper(static_cast<unsigned char>(*a)) != Upper(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

bool StartsWith(const char* token, const char* word) {
    return std::strncmp(token, word, std::strlen(word)) == 0;
}

// The token scanner over the text; the token buffer is overwritten by every
// token and holds at most its first 255 characters.
class Scanner {
  public:
    Scanner(const char* text, std::size_t end) : text_(text), end_(end) {}

    std::size_t end() const { return end_; }
    unsigned char at(std::size_t p) const { return static_cast<unsigned char>(text_[p]); }
    const char* token() const { return token_; }

    // Takes a token from p: skips the delimiters there, then the run up to the
    // next delimiter or the end of the text; p ends on the character that
    // ended the run. False, p unchanged, when p is at the end of the text.
    bool TakeToken(std::size_t& p, const DelimiterSet& delimiters) {
        if (p >= end_)
            return false;
        while (p < end_ && delimiters[at(p)])
            ++p;
        std::size_t stored = 0;
        while (p < end_ && !delimiters[at(p)]) {
            if (stored < kTokenSize - 1)
                token_[stored++] = text_[p];
            ++p;
        }
        token_[stored] = '\0';
        return true;
    }

  private:
    const char* text_;
    std::size_t end_;
    char token_[kTokenSize];
};

TypeCode ReturnTypeOfWord(const char* word) {
    if (StartsWith(word, "STRING"))
        return kTypeString;
    if (StartsWith(word, "WORD"))
        return kTypeShort;
    if (StartsWith(word, "LONG"))
        return kTypeLong;
    if (StartsWith(word, "REAL"))
        return kTypeReal;
    return kTypeNone;
}

}  // namespace

DeclarationResult FindDeclaration(const char* text, std::size_t length, const char* name) {
    Scanner scan(text, ::strnlen(text, length));
    const std::size_t end = scan.end();
    std::size_t p = 0;
    auto advance = [&p, end] {
        if (p < end)
            ++p;
    };
    while (p < end) {
        if (scan.at(p) == '!') {
            while (p < end && scan.at(p) != '\n')
                ++p;
            continue;
        }
        scan.TakeToken(p, kKeywordSet);
        if (!EqualIgnoringCase(scan.token(), "FUNC")) {
            advance();
            continue;
        }
        while (p < end && scan.at(p) != '(')
            ++p;
        while (p < end && !IsLetter(scan.at(p)))
            ++p;
        if (p >= end)
            break;
        scan.TakeToken(p, kNameSet);
        if (!EqualIgnoringCase(scan.token(), name)) {
            advance();
            continue;
        }
        if (!scan.TakeToken(p, kTypeSet))
            return {DeclarationSearch::kInvalidSyntax, kTypeNone};
        const TypeCode type = ReturnTypeOfWord(scan.token());
        if (type == kTypeNone)
            return {DeclarationSearch::kInvalidReturnType, kTypeNone};
        return {DeclarationSearch::kFound, type};
    }
    return {DeclarationSearch::kNotDeclared, kTypeNone};
}

int ParsePrototypeFile(ConversionEngine::State& state, std::FILE* prototype) {
    auto fail = [&state](std::size_t length) {
        state.ShowMessage(length);
        return 0;
    };
    auto out_of_memory = [&state] {
        state.ShowMessage(state.Format("Insufficient Memory"));
        throw platform::ProgramExit{0};
    };

    if (std::fseek(prototype, 0, SEEK_END) != 0) {
        return fail(state.Format("Could not read %s", state.PrototypeFileName));
    }
    const long end_position = std::ftell(prototype);
    if (end_position < 0 || std::fseek(prototype, 0, SEEK_SET) != 0) {
        return fail(state.Format("Could not read %s", state.PrototypeFileName));
    }
    const auto length = static_cast<std::size_t>(end_position);

    std::unique_ptr<char[]> text;
    try {
        if (length > static_cast<std::size_t>(-1) - kTextPadding)
            throw std::bad_alloc();
        text.reset(new char[length + kTextPadding]());
    } catch (const std::bad_alloc&) {
        out_of_memory();
    }
    // An empty file is a text without declarations.
    if (length > 0 && std::fread(text.get(), length, 1, prototype) != 1) {
        return fail(state.Format("Could not read %s", state.PrototypeFileName));
    }

    state.InterfaceList.Initialise();
    InterfaceRoutine record;
    for (const BinaryRoutine& routine : state.RoutineList) {
        const RoutineDescriptor& descriptor = routine.descriptor;
        std::memset(record.name, 0, sizeof record.name);
        std::strncpy(record.name, descriptor.name, sizeof record.name - 1);
        record.parameter_count = descriptor.parameter_count;
        for (int i = 0; i < descriptor.parameter_count; ++i) {
            record.parameter_types[i] = routine.parameters[i].type;
        }
        record.return_type = kTypeNone;
        if (descriptor.function_flag != 0) {
            const DeclarationResult found = FindDeclaration(text.get(), length, record.name);
            switch (found.outcome) {
                case DeclarationSearch::kFound:
                    record.return_type = found.return_type;
                    break;
                case DeclarationSearch::kNotDeclared:
                    return fail(state.Format("%s Does Not Declare Function %s",
                                             state.PrototypeFileName, record.name));
                case DeclarationSearch::kInvalidSyntax:
                    return fail(state.Format("Function %s Has Invalid Syntax In %s", record.name,
                                             state.PrototypeFileName));
                case DeclarationSearch::kInvalidReturnType:
                    return fail(state.Format("Function %s Has Invalid Return Type In %s",
                                             record.name, state.PrototypeFileName));
            }
        }
        if (!state.InterfaceList.Append(record))
            out_of_memory();
    }
    state.RoutineList.FreeAll();
    return 1;
}

}  // namespace engine
