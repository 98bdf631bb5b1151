// SPDX-License-Identifier: MIT
#pragma once
// The declaration search done step by step, as its algorithm reads: from the
// top of the text, one token at a time, into a 256-byte token buffer, for one
// name at a time. The engine's one walk over the text must conclude for every
// name what this search concludes; the differential test and the parser's
// fuzz target hold the two side by side.

#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/prototype_parser.hpp"
#include "platform/core/ascii.hpp"

namespace engine::reference {

inline constexpr const char* kKeywordDelimiters = " \t\n\r(";
inline constexpr const char* kNameDelimiters = " \t)";
inline constexpr const char* kTypeDelimiters = " \t),";

inline bool IsDelimiter(const char* set, char c) {
    return c != '\0' && std::strchr(set, c) != nullptr;
}

class Search {
  public:
    // The text ends at its first zero byte, or at its end.
    explicit Search(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

    DeclarationResult declarationOf(std::string_view name) {
        std::size_t p = 0;
        for (;;) {
            // S1
            if (p >= text_.size())
                return {DeclarationSearch::NotDeclared, TypeCode::None};
            // S2
            if (text_[p] == '!') {
                while (p < text_.size() && text_[p] != '\n')
                    ++p;
                continue;
            }
            // S3
            take(p, kKeywordDelimiters);
            // S4
            if (!platform::EqualsIgnoringAsciiCase(token_, "FUNC")) {
                advance(p);
                continue;
            }
            // S5
            while (p < text_.size() && text_[p] != '(')
                ++p;
            while (p < text_.size() && !platform::IsAsciiLetter(text_[p]))
                ++p;
            if (p >= text_.size())
                return {DeclarationSearch::NotDeclared, TypeCode::None};
            // S6
            const std::size_t name_at = p;
            take(p, kNameDelimiters);
            // S7
            if (!platform::EqualsIgnoringAsciiCase(token_, name)) {
                advance(p);
                continue;
            }
            // S8
            if (!take(p, kTypeDelimiters))
                return {DeclarationSearch::InvalidSyntax, TypeCode::None, lineAt(name_at)};
            // S9
            if (std::strncmp(token_, "STRING", 6) == 0)
                return {DeclarationSearch::Found, TypeCode::String};
            if (std::strncmp(token_, "WORD", 4) == 0)
                return {DeclarationSearch::Found, TypeCode::Short};
            if (std::strncmp(token_, "LONG", 4) == 0)
                return {DeclarationSearch::Found, TypeCode::Long};
            if (std::strncmp(token_, "REAL", 4) == 0)
                return {DeclarationSearch::Found, TypeCode::Real};
            return {DeclarationSearch::InvalidReturnType, TypeCode::None, lineAt(name_at)};
            // S10: the caller sets the return type.
        }
    }

  private:
    // The line of a place: one more than the line ends before it, where CR
    // LF is one line end and a lone CR or LF is one too.
    std::size_t lineAt(std::size_t place) const {
        std::size_t line = 1;
        for (std::size_t q = 0; q < place; ++q) {
            if (text_[q] == '\n' ||
                (text_[q] == '\r' && (q + 1 >= text_.size() || text_[q + 1] != '\n')))
                ++line;
        }
        return line;
    }

    // Takes a token from p: no token at the end of the text; otherwise the
    // delimiters are skipped and the run up to the next delimiter or the end
    // is the token, of which the buffer keeps 255 characters; p ends on the
    // character that ended the run.
    bool take(std::size_t& p, const char* delimiters) {
        if (p >= text_.size())
            return false;
        while (p < text_.size() && IsDelimiter(delimiters, text_[p]))
            ++p;
        std::size_t n = 0;
        while (p < text_.size() && !IsDelimiter(delimiters, text_[p])) {
            if (n < sizeof token_ - 1)
                token_[n++] = text_[p];
            ++p;
        }
        token_[n] = '\0';
        return true;
    }

    // One character on, but never past the end.
    void advance(std::size_t& p) const {
        if (p < text_.size())
            ++p;
    }

    std::string_view text_;
    char token_[256] = {};
};

}  // namespace engine::reference
