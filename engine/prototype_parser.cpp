// SPDX-License-Identifier: MIT
#include "engine/prototype_parser.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/core/ascii.hpp"

namespace engine {
namespace {

// A token is kept to its first 255 characters, as a 256-byte buffer would
// keep it; the position still moves to the end of the whole run.
constexpr std::size_t kTokenCharacters = 255;

class DelimiterSet {
  public:
    constexpr explicit DelimiterSet(std::string_view characters) {
        for (const char c : characters)
            is_delimiter_[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool contains(char c) const { return is_delimiter_[static_cast<unsigned char>(c)]; }

  private:
    std::array<bool, 256> is_delimiter_{};
};

// Every token while looking for FUNC; the routine name; the return-type
// word. A name or a word may run on across a line end.
constexpr DelimiterSet kKeywordSet(" \t\n\r(");
constexpr DelimiterSet kNameSet(" \t)");
constexpr DelimiterSet kTypeSet(" \t),");

// The return-type words, by their first characters, in the order in which
// they are tried.
constexpr std::pair<std::string_view, TypeCode> kReturnTypeWords[] = {
    {"STRING", TypeCode::String},
    {"WORD", TypeCode::Short},
    {"LONG", TypeCode::Long},
    {"REAL", TypeCode::Real},
};

// The prototype text and the searches' position in it.
class Scan {
  public:
    explicit Scan(std::string_view text) : text_(text) {}

    bool atEnd() const { return p_ >= text_.size(); }
    char here() const { return text_[p_]; }
    std::size_t position() const { return p_; }

    // One character on, but never past the end of the text.
    void advance() {
        if (!atEnd())
            ++p_;
    }

    // Skips the delimiters at the position, then takes the run up to the
    // next delimiter or the end of the text; the position rests on the
    // character that ended the run.
    std::string_view takeToken(const DelimiterSet& delimiters) {
        while (!atEnd() && delimiters.contains(here()))
            ++p_;
        const std::size_t start = p_;
        while (!atEnd() && !delimiters.contains(here()))
            ++p_;
        return text_.substr(start, p_ - start).substr(0, kTokenCharacters);
    }

    // To the next character c, or to the end of the text.
    void moveTo(char c) { p_ = std::min(text_.find(c, p_), text_.size()); }

    // To the next ASCII letter, or to the end of the text.
    void moveToLetter() {
        while (!atEnd() && !platform::IsAsciiLetter(here()))
            ++p_;
    }

  private:
    std::string_view text_;
    std::size_t p_ = 0;
};

// Lines counted forward through the text: the line of a place at or after
// the one asked for last.
class LineCounter {
  public:
    explicit LineCounter(std::string_view text) : text_(text) {}

    std::size_t lineOf(std::size_t place) {
        for (; counted_to_ < place; ++counted_to_) {
            const char c = text_[counted_to_];
            const bool lone_cr =
                c == '\r' && (counted_to_ + 1 >= text_.size() || text_[counted_to_ + 1] != '\n');
            if (c == '\n' || lone_cr)
                ++line_;
        }
        return line_;
    }

  private:
    std::string_view text_;
    std::size_t counted_to_ = 0;
    std::size_t line_ = 1;
};

std::string Upper(std::string_view name) {
    std::string upper(name);
    for (char& c : upper)
        c = platform::AsciiUpper(c);
    return upper;
}

// S8 to S10: what follows the name of a matching declaration, read from a
// copy of the scan, since the other names' searches go on from the name.
DeclarationResult ReturnTypeAfterName(Scan scan) {
    if (scan.atEnd())
        return {DeclarationSearch::InvalidSyntax};
    const std::string_view word = scan.takeToken(kTypeSet);
    for (const auto& [prefix, type] : kReturnTypeWords) {
        if (word.starts_with(prefix))
            return {DeclarationSearch::Found, type};
    }
    return {DeclarationSearch::InvalidReturnType};
}

// The message of a search that did not find the routine's return type.
Failure DeclarationFailure(const DeclarationResult& found, std::string_view routine,
                           std::string_view file) {
    if (found.outcome == DeclarationSearch::NotDeclared)
        return {Message::DoesNotDeclareFunction, std::string(file), std::string(routine)};
    const Message message = found.outcome == DeclarationSearch::InvalidSyntax
                                ? Message::InvalidSyntax
                                : Message::InvalidReturnType;
    return {.message = message,
            .first = std::string(routine),
            .second = std::string(file),
            .line = found.line};
}

}  // namespace

// The search for one name walks the text from its top, and up to the
// comparison of a candidate name (S7) nothing that it does depends on the
// name sought; a candidate that differs sends it on one character further,
// whatever the name. So the searches for all the names are one walk, each
// ending at the first declaration whose candidate is its name, and all of
// them ending where the walk meets the end of the text. The steps are
// numbered S1 to S10 as in the step-by-step reference search of the tests.
std::vector<DeclarationResult> FindDeclarations(std::string_view text,
                                                std::span<const std::string_view> names) {
    text = text.substr(0, text.find('\0'));
    std::vector<DeclarationResult> results(names.size());
    // The names still sought, upper-cased, each with the places of its
    // results. A candidate is never empty, nor longer than a token.
    std::unordered_map<std::string, std::vector<std::size_t>> sought;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!names[i].empty() && names[i].size() <= kTokenCharacters)
            sought[Upper(names[i])].push_back(i);
    }

    Scan scan(text);
    LineCounter lines(text);
    while (!sought.empty()) {
        // S1: at the end of the text no name left is declared.
        if (scan.atEnd())
            break;
        // S2: a comment, to the next line feed.
        if (scan.here() == '!') {
            scan.moveTo('\n');
            continue;
        }
        // S3, S4: a token of the keyword set, looking for FUNC.
        if (!platform::EqualsIgnoringAsciiCase(scan.takeToken(kKeywordSet), "FUNC")) {
            scan.advance();
            continue;
        }
        // S5: the first "(" further on, then the first letter after it.
        scan.moveTo('(');
        scan.moveToLetter();
        if (scan.atEnd())
            break;
        // S6: the candidate name.
        const std::size_t name_at = scan.position();
        const std::string_view candidate = scan.takeToken(kNameSet);
        // S7: a name sought ends its search here; for every other name the
        // search goes on one character further.
        if (const auto match = sought.find(Upper(candidate)); match != sought.end()) {
            DeclarationResult result = ReturnTypeAfterName(scan);
            if (result.outcome != DeclarationSearch::Found)
                result.line = lines.lineOf(name_at);
            for (const std::size_t i : match->second)
                results[i] = result;
            sought.erase(match);
        }
        scan.advance();
    }
    return results;
}

Result<InterfaceList> ParsePrototypeFile(std::string_view text,
                                         std::string_view prototype_file_name,
                                         const RoutineList& routines) {
    std::vector<std::string_view> functions;
    for (const BinaryRoutine& routine : routines) {
        if (routine.is_function)
            functions.emplace_back(routine.name);
    }
    const std::vector<DeclarationResult> declarations = FindDeclarations(text, functions);

    InterfaceList interfaces;
    interfaces.reserve(routines.size());
    auto declaration = declarations.begin();
    for (const BinaryRoutine& routine : routines) {
        InterfaceRoutine record{routine.name, routine.parameters, TypeCode::None};
        if (routine.is_function) {
            const DeclarationResult& found = *declaration++;
            if (found.outcome != DeclarationSearch::Found)
                return DeclarationFailure(found, routine.name, prototype_file_name);
            record.return_type = found.return_type;
        }
        interfaces.push_back(std::move(record));
    }
    return interfaces;
}

}  // namespace engine
