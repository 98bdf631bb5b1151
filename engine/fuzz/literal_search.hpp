#pragma once
// The declaration search done step by step, token by token, with a 256-byte
// token buffer: the plain form that FindDeclaration must agree with. Used as
// the oracle of the fuzz target and of a randomised test.

#include <cstddef>
#include <cstring>

#include "engine/prototype_parser.hpp"
#include "platform/core/ascii.hpp"

namespace engine::literal {

inline bool IsIn(const char* set, unsigned char c) {
    return c != 0 && std::strchr(set, c);
}

inline bool SameIgnoringCase(const char* a, const char* b) {
    while (*a && *b && platform::AsciiUpper(*a) == platform::AsciiUpper(*b))
        ++a, ++b;
    return *a == *b;
}

// Takes a token from p into `token`; false at the end of the text.
inline bool Take(const char* text, std::size_t end, std::size_t& p, const char* set,
                 char (&token)[256]) {
    if (p >= end)
        return false;
    while (p < end && IsIn(set, static_cast<unsigned char>(text[p])))
        ++p;
    std::size_t n = 0;
    while (p < end && !IsIn(set, static_cast<unsigned char>(text[p]))) {
        if (n < 255)
            token[n++] = text[p];
        ++p;
    }
    token[n] = '\0';
    return true;
}

inline DeclarationResult Search(const char* text, std::size_t length, const char* name) {
    const char* keyword = " \t\n\r(";
    const std::size_t end = ::strnlen(text, length);
    char token[256];
    std::size_t p = 0;
    for (;;) {
        if (p >= end)
            return {DeclarationSearch::kNotDeclared, 0};  // S1
        if (text[p] == '!') {                             // S2
            while (p < end && text[p] != '\n')
                ++p;
            continue;
        }
        Take(text, end, p, keyword, token);      // S3
        if (!SameIgnoringCase(token, "FUNC")) {  // S4
            if (p < end)
                ++p;
            continue;
        }
        while (p < end && text[p] != '(')
            ++p;  // S5
        while (p < end && !platform::IsAsciiLetter(text[p]))
            ++p;
        if (p >= end)
            return {DeclarationSearch::kNotDeclared, 0};
        Take(text, end, p, " \t)", token);     // S6
        if (!SameIgnoringCase(token, name)) {  // S7
            if (p < end)
                ++p;
            continue;
        }
        if (!Take(text, end, p, " \t),", token))
            return {DeclarationSearch::kInvalidSyntax, 0};
        if (!std::strncmp(token, "STRING", 6))
            return {DeclarationSearch::kFound, 1};
        if (!std::strncmp(token, "WORD", 4))
            return {DeclarationSearch::kFound, 2};
        if (!std::strncmp(token, "LONG", 4))
            return {DeclarationSearch::kFound, 3};
        if (!std::strncmp(token, "REAL", 4))
            return {DeclarationSearch::kFound, 4};
        return {DeclarationSearch::kInvalidReturnType, 0};
    }
}

}  // namespace engine::literal
