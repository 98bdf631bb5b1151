#include "engine/prototype_parser.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/core/ascii.hpp"
#include "platform/core/program_exit.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {
namespace {

constexpr std::size_t kTokenSize = 256;  // 255 characters and a NUL
constexpr std::size_t kTextPadding = 64;

// For each byte: kDelimiter when it is a delimiter of the set, kEndsRun when
// it ends a run (a delimiter, or the zero byte that ends the text).
using DelimiterSet = std::array<std::uint8_t, 256>;
constexpr std::uint8_t kDelimiter = 1;
constexpr std::uint8_t kEndsRun = 2;

constexpr DelimiterSet MakeSet(std::initializer_list<unsigned char> chars) {
    DelimiterSet set{};
    for (unsigned char c : chars)
        set[c] = kDelimiter | kEndsRun;
    set[0] = kEndsRun;
    return set;
}

constexpr DelimiterSet kKeywordSet = MakeSet({' ', '\t', '\n', '\r', '('});
constexpr DelimiterSet kNameSet = MakeSet({' ', '\t', ')'});
constexpr DelimiterSet kTypeSet = MakeSet({' ', '\t', ')', ','});

// The token scanner over the text. A token is held as the place of its run
// in the text; like a 256-byte token buffer it keeps at most the first 255
// characters of a longer run, which no comparison below can tell apart.
class Scanner {
  public:
    // The text ends at `end`, where a zero byte stands.
    Scanner(const char* text, std::size_t end)
        : text_(reinterpret_cast<const unsigned char*>(text)), end_(end) {}

    std::size_t end() const { return end_; }
    unsigned char at(std::size_t p) const { return text_[p]; }

    // Takes a token from p: skips the delimiters there, then the run up to the
    // next delimiter or the end of the text; p ends on the character that
    // ended the run. False, p unchanged, when p is at the end of the text.
    bool TakeToken(std::size_t& p, const DelimiterSet& delimiters) {
        if (p >= end_)
            return false;
        // The zero byte at the end stops both loops.
        while (delimiters[text_[p]] & kDelimiter)
            ++p;
        token_ = p;
        while (!(delimiters[text_[p]] & kEndsRun))
            ++p;
        length_ = p - token_ < kTokenSize - 1 ? p - token_ : kTokenSize - 1;
        return true;
    }

    // The token equals the word without regard to ASCII case.
    bool TokenIs(const char* word, std::size_t word_length) const {
        if (length_ != word_length)
            return false;
        for (std::size_t i = 0; i < length_; ++i) {
            if (platform::AsciiUpper(text_[token_ + i]) !=
                platform::AsciiUpper(static_cast<unsigned char>(word[i]))) {
                return false;
            }
        }
        return true;
    }

    // The token begins with the word, compared exactly.
    bool TokenStartsWith(const char* word) const {
        const std::size_t n = std::strlen(word);
        return length_ >= n && std::memcmp(text_ + token_, word, n) == 0;
    }

  private:
    const unsigned char* text_;
    std::size_t end_;
    std::size_t token_ = 0;
    std::size_t length_ = 0;
};

TypeCode ReturnTypeOfToken(const Scanner& scan) {
    if (scan.TokenStartsWith("STRING"))
        return kTypeString;
    if (scan.TokenStartsWith("WORD"))
        return kTypeShort;
    if (scan.TokenStartsWith("LONG"))
        return kTypeLong;
    if (scan.TokenStartsWith("REAL"))
        return kTypeReal;
    return kTypeNone;
}

// Bytes at which the search for FUNC may change course: the start of a
// FUNC token, a comment mark, and the zero byte that ends the text.
constexpr std::array<bool, 256> MakeEventSet() {
    std::array<bool, 256> set{};
    set['F'] = set['f'] = set['!'] = set[0] = true;
    return set;
}
constexpr std::array<bool, 256> kEventSet = MakeEventSet();

// The first position at or after q that holds an "F", an "f", a "!" or the
// zero byte at `end`.
std::size_t NextEvent(const unsigned char* t, std::size_t q, std::size_t end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time while they lie before the end, where no zero
    // byte stands; the rest one by one.
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i f = _mm_set1_epi8('f');
    const __m128i mark = _mm_set1_epi8('!');
    for (; q + 16 <= end; q += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + q));
        const __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, case_bit), f),
                                          _mm_cmpeq_epi8(bytes, mark));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return q + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (!kEventSet[t[q]])
        ++q;
    return q;
}

constexpr bool IsKeywordDelimiter(unsigned char c) {
    return (kKeywordSet[c] & kDelimiter) != 0;
}

// The ASCII letter c, or its other case, equals the lower-case letter.
constexpr bool IsLetterIgnoringCase(unsigned char c, char lower) {
    return (c | 0x20) == lower;
}

}  // namespace

// The search walks the text token by token with the keyword delimiters until
// a token is FUNC. Past the first token, those tokens are exactly the maximal
// runs of non-delimiters, and a "!" opens a comment only where it stands first
// (the first position of the walk) or right after the delimiter that ended a
// run. So the walk need only stop at an "F", an "f" or a "!": every other
// character is passed by the token it belongs to, exactly as token by token.
DeclarationResult FindDeclaration(const char* text, std::size_t length, const char* name) {
    Scanner scan(text, ::strnlen(text, length));
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const std::size_t end = scan.end();
    const std::size_t name_length = std::strlen(name);

    std::size_t start = 0;  // where the current walk with the keyword set began
    std::size_t q = 0;
    while (true) {
        q = NextEvent(t, q, end);
        if (q >= end)
            break;
        if (t[q] == '!') {
            const bool at_token_boundary =
                q == start ||
                (q >= start + 2 && IsKeywordDelimiter(t[q - 1]) && !IsKeywordDelimiter(t[q - 2]));
            if (at_token_boundary) {
                // A comment: the walk goes on from the line feed.
                while (q < end && t[q] != '\n')
                    ++q;
                start = q;
            } else {
                ++q;
            }
            continue;
        }
        const bool token_start = q == start || IsKeywordDelimiter(t[q - 1]);
        if (!(token_start && IsLetterIgnoringCase(t[q + 1], 'u') &&
              IsLetterIgnoringCase(t[q + 2], 'n') && IsLetterIgnoringCase(t[q + 3], 'c') &&
              (kKeywordSet[t[q + 4]] & kEndsRun) != 0)) {
            ++q;
            continue;
        }

        // FUNC: the first "(" after it, then the first letter.
        std::size_t p = q + 4;
        while (p < end && t[p] != '(')
            ++p;
        while (p < end && !platform::IsAsciiLetter(t[p]))
            ++p;
        if (p >= end)
            break;
        scan.TakeToken(p, kNameSet);
        if (!scan.TokenIs(name, name_length)) {
            if (p < end)
                ++p;
            start = q = p;
            continue;
        }
        if (!scan.TakeToken(p, kTypeSet))
            return {DeclarationSearch::kInvalidSyntax, kTypeNone};
        const TypeCode type = ReturnTypeOfToken(scan);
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
