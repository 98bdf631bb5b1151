// SPDX-License-Identifier: MIT
// The one pass over the prototype text, against the step-by-step search of
// the reference: on texts made to meet every step of the algorithm, on the
// declarations a prototype file holds, and on random texts from fixed seeds,
// every name must conclude the same, down to the line where a search stopped.

#include "engine/prototype_parser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "engine/tests/reference_search.hpp"

namespace engine {

// For readable failures.
void PrintTo(const DeclarationResult& result, std::ostream* out) {
    *out << "{outcome " << static_cast<int>(result.outcome) << ", type "
         << static_cast<int>(result.return_type) << ", line " << result.line << "}";
}

namespace {

constexpr auto kFound = DeclarationSearch::Found;
constexpr auto kNotDeclared = DeclarationSearch::NotDeclared;
constexpr auto kSyntax = DeclarationSearch::InvalidSyntax;
constexpr auto kBadType = DeclarationSearch::InvalidReturnType;
constexpr auto kNone = TypeCode::None;
constexpr auto kString = TypeCode::String;
constexpr auto kShort = TypeCode::Short;
constexpr auto kLong = TypeCode::Long;
constexpr auto kReal = TypeCode::Real;

// Every name's conclusion from one pass over the text, the names given in
// order or in reverse, on a buffer of exactly the text, so that the address
// sanitizer sees any read past it.
std::vector<DeclarationResult> OnePass(const std::string& text,
                                       const std::vector<std::string_view>& names, bool reverse) {
    const std::vector<char> buffer(text.begin(), text.end());
    std::vector<std::string_view> given = names;
    if (reverse)
        std::reverse(given.begin(), given.end());
    std::vector<DeclarationResult> results =
        FindDeclarations(std::string_view(buffer.data(), buffer.size()), given);
    if (reverse)
        std::reverse(results.begin(), results.end());
    return results;
}

std::string Describe(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c >= 32 && c < 127) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            shown += hex;
        }
    }
    return shown;
}

struct Case {
    const char* label;
    std::string text;
    const char* name;
    DeclarationSearch outcome;
    TypeCode type;
};

// Each case two ways: the reference search, and one pass for the name alone.
void ExpectEveryWay(const Case& c) {
    SCOPED_TRACE(c.label);
    reference::Search plain(c.text);
    const DeclarationResult expected = plain.declarationOf(c.name);
    // The plain search itself reads these texts as the table says.
    EXPECT_EQ(expected.outcome, c.outcome);
    EXPECT_EQ(expected.return_type, c.type);
    EXPECT_EQ(OnePass(c.text, {c.name}, false)[0], expected);
}

// Where a "!" counts, where a token ends, and texts that end early.
TEST(DeclarationSearch, AdversarialTexts) {
    const std::string z(1, '\0');
    const std::vector<Case> cases{
        {"mark right after FUNC( is skipped to the name", "FUNC(!TICKS),LONG", "TICKS", kFound,
         kLong},
        {"mark after X( opens a comment", "X(!FUNC(TICKS),LONG\r\nFUNC(TICKS),WORD", "TICKS",
         kFound, kShort},
        {"mark after a non-matching name and )", "FUNC(A)!FUNC(TICKS),LONG", "TICKS", kNotDeclared,
         kNone},
        {"mark after a non-matching name and a blank", "FUNC(A) !FUNC(TICKS),LONG", "TICKS",
         kNotDeclared, kNone},
        {"mark after a non-matching name and two blanks", "FUNC(A)  !x FUNC(TICKS),LONG", "TICKS",
         kFound, kLong},
        {"mark after two blanks is text", "X  !FUNC(TICKS),REAL", "TICKS", kNotDeclared, kNone},
        {"mark after two blanks, then FUNC", "X  ! FUNC(TICKS),REAL", "TICKS", kFound, kReal},
        {"mark after CR LF is text", "X\r\n!x FUNC(TICKS),REAL", "TICKS", kFound, kReal},
        {"mark after a comment line is text", "!a\n!b FUNC(TICKS),WORD", "TICKS", kFound, kShort},
        {"mark inside a token", "X!FUNC(TICKS),LONG", "TICKS", kNotDeclared, kNone},
        {"FUNC right after a non-matching name", "FUNC(A)FUNC(TICKS),LONG", "TICKS", kFound, kLong},
        {"FUNC inside the name run", "FUNC(A XFUNC(TICKS),LONG", "TICKS", kNotDeclared, kNone},
        {"FUNC ended by the end of the text", "xx FUNC", "TICKS", kNotDeclared, kNone},
        {"FUNC without a parenthesis", "FUNC TICKS,LONG\r\n", "TICKS", kNotDeclared, kNone},
        {"parenthesis lines further on", "FUNC\r\n! c\r\n\tx (\r\n9TICKS),STRING", "TICKS", kFound,
         kString},
        {"FUNC ended by a zero byte", "FUNC" + z + "(TICKS),LONG", "TICKS", kNotDeclared, kNone},
        {"name ended by a zero byte", "FUNC(TICKS" + z + "),LONG", "TICKS", kSyntax, kNone},
        {"name ended by the end", "FUNC(TICKS", "TICKS", kSyntax, kNone},
        {"only blanks after the name", "FUNC(TICKS  ", "TICKS", kBadType, kNone},
        {"ends after )", "FUNC(TICKS)", "TICKS", kBadType, kNone},
        {"name runs across CR LF", "FUNC(TIC\r\nKS),LONG", "TIC\r\nKS", kFound, kLong},
        {"type word runs across CR LF", "FUNC(TICKS),LO\r\nNG", "TICKS", kBadType, kNone},
        {"type word starting the next line", "FUNC(TICKS)\r\nLONG", "TICKS", kBadType, kNone},
        {"type word after blanks and commas", "FUNC(TICKS) ,\t, ,)LONG", "TICKS", kFound, kLong},
        {"match after a non-matching declaration", "FUNC(TICK),REAL FUNC(ticks),WORD", "TICKS",
         kFound, kShort},
        {"high bytes before the name",
         "FUNC(\x80\xff"
         "TICKS),LONG",
         "TICKS", kFound, kLong},
        {"high byte in the name", "FUNC(TI\x80KS),LONG", "TI\x80KS", kFound, kLong},
        {"high byte after FUNC", "FUNC\x80(TICKS),LONG", "TICKS", kNotDeclared, kNone},
        {"name of 255 characters and more", "FUNC(" + std::string(300, 'T') + "),LONG FUNC(T),WORD",
         "T", kFound, kShort},
        {"keyword of 300 characters", std::string(296, 'x') + "FUNC(T),WORD FUNC(T),LONG", "T",
         kFound, kLong},
        {"FUNC across a line end is two tokens", "FU\r\nNC(T),LONG", "T", kNotDeclared, kNone},
        {"mixed case FUNC", "fUnC(t),REAL", "T", kFound, kReal},
        {"comment without a line end", "!FUNC(T),LONG", "T", kNotDeclared, kNone},
        {"empty name never matches", "FUNC(T),LONG", "", kNotDeclared, kNone},
    };
    for (const Case& c : cases)
        ExpectEveryWay(c);
}

// Declarations as prototype files hold them, lines ended by CR LF.
TEST(DeclarationSearch, DeclarationsOfAPrototypeFile) {
    const std::string clock =
        "! Prototypes of the clock module\r\n    FUNC(DAYNUM),LONG\r\n    FUNC(TICKS),REAL\r\n";
    const std::vector<Case> cases{
        {"example, first", clock, "DAYNUM", kFound, kLong},
        {"example, second", clock, "TICKS", kFound, kReal},
        {"name without case", "    FUNC(daynum),LONG\r\n", "DAYNUM", kFound, kLong},
        {"word with case", "    FUNC(DAYNUM),long\r\n", "DAYNUM", kBadType, kNone},
        {"keyword without case", "    func(TICKS),STRING\r\n", "TICKS", kFound, kString},
        {"LONGINT", "FUNC(T),LONGINT\r\n", "T", kFound, kLong},
        {"REALLY", "FUNC(T),REALLY\r\n", "T", kFound, kReal},
        {"STRINGS", "FUNC(T),STRINGS\r\n", "T", kFound, kString},
        {"WORDS", "FUNC(T),WORDS\r\n", "T", kFound, kShort},
        {"unknown word", "FUNC(T),SHORT\r\n", "T", kBadType, kNone},
        {"last line without line end", "    FUNC(TICKS),REAL", "TICKS", kFound, kReal},
        {"ends after the name", "    FUNC(TICKS", "TICKS", kSyntax, kNone},
        {"ends after the parenthesis", "    FUNC(TICKS)", "TICKS", kBadType, kNone},
        {"text before the parenthesis", "    FUNC X(DAYNUM),LONG\r\n", "DAYNUM", kFound, kLong},
        {"blanks around", "    FUNC (DAYNUM) , LONG\r\n", "DAYNUM", kFound, kLong},
        {"non-letters before the name", "    FUNC( _9DAYNUM),LONG\r\n", "DAYNUM", kFound, kLong},
        {"parenthesis on a later line", "FUNC\r\n\r\n  (TICKS),WORD\r\n", "TICKS", kFound, kShort},
        {"word on the next line", "FUNC(TICKS),\r\nLONG\r\n", "TICKS", kBadType, kNone},
        {"name runs across the line end", "    FUNC(DAYNUM\r\n),LONG\r\n", "DAYNUM", kNotDeclared,
         kNone},
        {"longer name", "    FUNC(DAYNUMBER),LONG\r\n", "DAYNUM", kNotDeclared, kNone},
        {"FUNC inside a word", "    XFUNC(DAYNUM),LONG\r\n", "DAYNUM", kNotDeclared, kNone},
        {"FUNCS", "    FUNCS(DAYNUM),LONG\r\n", "DAYNUM", kNotDeclared, kNone},
        {"FUNC and a comma", "    FUNC,DAYNUM\r\n", "DAYNUM", kNotDeclared, kNone},
        {"FUNC, comma, parenthesis", "    FUNC,(DAYNUM),LONG\r\n", "DAYNUM", kNotDeclared, kNone},
        {"first line a comment", "!FUNC(TICKS),LONG\r\n", "TICKS", kNotDeclared, kNone},
        {"second comment line is text", "! first line\r\n! FUNC(TICKS),WORD\r\n", "TICKS", kFound,
         kShort},
        {"comment after a token ended by a line feed", "X\n! FUNC(TICKS),LONG\n", "TICKS",
         kNotDeclared, kNone},
        {"comment after a blank", "X ! FUNC(TICKS),LONG\r\nFUNC(TICKS),WORD\r\n", "TICKS", kFound,
         kShort},
        {"a mark inside a line is text", "X\r\n! FUNC(TICKS),LONG\r\n", "TICKS", kFound, kLong},
        {"comment runs past lone CRs", "! c\r FUNC(TICKS),LONG\r", "TICKS", kNotDeclared, kNone},
        {"comment ends at the line feed", "! c\r x\n FUNC(TICKS),LONG\r", "TICKS", kFound, kLong},
        {"zero byte ends the text", std::string("FUNC(X),LONG\r\n\0FUNC(TICKS),LONG\r\n", 34),
         "TICKS", kNotDeclared, kNone},
        {"first declaration decides", "FUNC(TICKS),BAD\r\nFUNC(TICKS),LONG\r\n", "TICKS", kBadType,
         kNone},
        {"other declarations are passed", "FUNC(A),LONG\r\nFUNC(B),WORD\r\nFUNC(C),REAL\r\n", "C",
         kFound, kReal},
        {"long run is one token", std::string(255, 'X') + "FUNC(TICKS),LONG", "TICKS", kNotDeclared,
         kNone},
        {"long token before a declaration", std::string(600, 'X') + " FUNC(TICKS),LONG", "TICKS",
         kFound, kLong},
        {"empty text", "", "TICKS", kNotDeclared, kNone},
        {"only FUNC", "FUNC", "TICKS", kNotDeclared, kNone},
        {"no letter after the parenthesis", "FUNC( 99 ", "TICKS", kNotDeclared, kNone},
    };
    for (const Case& c : cases)
        ExpectEveryWay(c);
}

// A search that stops at a declaration says on which line its name stands;
// one that finds the type, or no declaration, says none.
TEST(DeclarationSearch, LineOfTheDeclarationWhereTheSearchStopped) {
    struct LineCase {
        const char* label;
        std::string text;
        const char* name;
        DeclarationSearch outcome;
        std::size_t line;
    };
    const std::vector<LineCase> cases{
        {"first line", "FUNC(T),BAD\r\n", "T", kBadType, 1},
        {"after LF", "A\nB\nFUNC(T),BAD\n", "T", kBadType, 3},
        {"after CR LF", "A\r\nB\r\nFUNC(T),BAD\r\n", "T", kBadType, 3},
        {"after lone CR", "A\rB\rFUNC(T),BAD\r", "T", kBadType, 3},
        {"mixed line ends", "A\r\n\n\r\r\nFUNC(T),BAD", "T", kBadType, 5},
        {"blank lines count", "\r\n\r\n\r\n  FUNC(T),BAD", "T", kBadType, 4},
        {"the name's line, not FUNC's", "FUNC\r\n\r\n(T),BAD", "T", kBadType, 3},
        {"name runs to the end", "x\nx\nFUNC(T", "T", kSyntax, 3},
        {"a comment line counts", "! FUNC(T)\r\nFUNC(T)", "T", kBadType, 2},
        {"after other declarations", "FUNC(A),LONG\r\nFUNC(B),WORD\r\nFUNC(T),LONG\rFUNC(C),X", "C",
         kBadType, 4},
        {"found: no line", "\n\nFUNC(T),LONG", "T", kFound, 0},
        {"not declared: no line", "\n\nFUNC(A),LONG", "T", kNotDeclared, 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        const DeclarationResult expected = reference::Search(c.text).declarationOf(c.name);
        EXPECT_EQ(expected.outcome, c.outcome);
        EXPECT_EQ(expected.line, c.line);
        EXPECT_EQ(OnePass(c.text, {c.name}, false)[0], expected);
    }
    // Several failed declarations asked in any order: each its own line,
    // though the walk counts lines only forward.
    const std::string text = "FUNC(A),X\nFUNC(B),Y\r\n\rFUNC(C),LONG\nFUNC(D";
    const std::vector<std::string_view> names{"D", "B", "C", "A"};
    const std::vector<DeclarationResult> expected{
        {kSyntax, kNone, 5}, {kBadType, kNone, 2}, {kFound, kLong, 0}, {kBadType, kNone, 1}};
    for (const bool reverse : {false, true})
        EXPECT_EQ(OnePass(text, names, reverse), expected);
}

// One walk answers for all the names: the first declaration of each name
// decides for it, whatever order the names are asked in, and a place where
// the walk stops stops every search.
TEST(DeclarationSearch, OneWalkServesEveryName) {
    const std::string text =
        "FUNC(b),BAD\r\n! FUNC(C),LONG\r\nFUNC(A),LONG FUNC(B),WORD\r\nFUNC(D\r\nFUNC( 9";
    const std::vector<std::string_view> names{"B", "A", "C", "D", "E", "B"};
    const std::vector<DeclarationResult> expected{{kBadType, kNone, 1},  {kFound, kLong},
                                                  {kFound, kLong},       {kNotDeclared, kNone},
                                                  {kNotDeclared, kNone}, {kBadType, kNone, 1}};
    reference::Search plain(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(plain.declarationOf(names[i]), expected[i]) << names[i];
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "asked last to first" : "asked first to last");
        EXPECT_EQ(OnePass(text, names, reverse), expected);
    }
}

// Random texts of two kinds, each name's conclusion from one walk against
// the reference's, every other text asking the names in reverse. Returns how
// often each way a search can end was met.
std::array<int, 4> CompareOnRandomTexts(int rounds, const std::vector<std::string_view>& names,
                                        const std::function<std::string()>& make_text) {
    std::array<int, 4> outcomes{};
    for (int round = 0; round < rounds; ++round) {
        const std::string text = make_text();
        reference::Search plain(text);
        const std::vector<DeclarationResult> results = OnePass(text, names, round % 2 == 1);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const DeclarationResult expected = plain.declarationOf(names[i]);
            EXPECT_EQ(results[i], expected) << names[i] << " in " << Describe(text);
            if (results[i] != expected)
                return outcomes;
            ++outcomes[static_cast<std::size_t>(expected.outcome)];
        }
    }
    return outcomes;
}

TEST(DeclarationSearch, AgreesWithTheReferenceOnRandomTexts) {
    // Texts over an alphabet that steers the search: the letters of FUNC and
    // of the names, the marks and delimiters of all three sets, line ends,
    // the zero byte and high bytes, with whole words and declarations of
    // varied shape mixed in.
    const std::string letters =
        std::string("FUNCfunc!(),, \t\r\n\r\nTIKSLOGREAWDtx_9") + '\0' + "\x80\xff";
    const std::vector<std::string> words{"FUNC", "func(",  "TICKS", "T",  "LONG", "REAL",
                                         "WORD", "STRING", "\r\n",  "! ", ")",    "),"};
    const std::vector<std::vector<std::string>> declaration{
        {"FUNC", "func", "Func", "FUNCS", "XFUNC", "!FUNC"},
        {"", "", " ", "X", "\r\n", "!", ")"},
        {"(", "(", "(", ""},
        {"", "", " ", "_9", "!", "\x80", "\r\n"},
        {"TICKS", "ticks", "T", "TICK", "F", "FUNC", "C", "S", "t!"},
        {"", ")", ")", " ", "\t", "\r\n", ")!", "\r\n!"},
        {"", ",", ",", " , ", ")"},
        {"LONG", "REAL", "WORD", "STRING", "long", "X", "", "\r\nLONG"},
    };
    // Names asked for together, as a binary's functions are; "ticks" names
    // the same declarations as "TICKS".
    const std::vector<std::string_view> names{"TICKS", "T", "F", "FUNC", "C", "t!", "S", "ticks"};
    std::mt19937 random(1222);
    auto pick = [&random](const auto& from) { return from[random() % from.size()]; };
    const std::array<int, 4> by_alphabet = CompareOnRandomTexts(40000, names, [&] {
        std::string text;
        const int length = static_cast<int>(random() % 100);
        while (static_cast<int>(text.size()) < length) {
            const unsigned roll = random() % 40;
            if (roll == 0) {
                // A run about as long as the token buffer, or longer.
                text += std::string(250 + random() % 12, pick(std::string("xFT!(")));
            } else if (roll < 7) {
                for (const auto& part : declaration)
                    text += pick(part);
            } else if (roll < 19) {
                text += pick(words);
            } else {
                text += pick(letters);
            }
        }
        // A text may end right after a name.
        if (random() % 4 == 0)
            text += pick(declaration[0]) + pick(declaration[2]) + pick(declaration[4]);
        // Zero bytes are rarer than the rest, so the text mostly runs on.
        if (random() % 3 != 0) {
            for (char& c : text) {
                if (c == '\0')
                    c = 'F';
            }
        }
        return text;
    });
    // Every way a search can end was met many times.
    for (int count : by_alphabet)
        EXPECT_GT(count, 300);

    // Texts strung from pieces at which the walk may change course: where a
    // FUNC token or a comment can begin.
    const std::vector<std::string> pieces{"FUNC",
                                          "func",
                                          "Fun",
                                          "F",
                                          "f",
                                          "FUNCS",
                                          "XFUNC",
                                          "(",
                                          ")",
                                          ",",
                                          "!",
                                          "! ",
                                          " ",
                                          "\t",
                                          "\r\n",
                                          "\n",
                                          "\r",
                                          "T",
                                          "TICKS",
                                          "ticks",
                                          "LONG",
                                          "REAL",
                                          "WORD",
                                          "STRING",
                                          "x",
                                          "_9",
                                          "\x80",
                                          std::string(1, '\0'),
                                          std::string(20, 'f'),
                                          "FUNC(TICKS),LONG",
                                          "FUNC(T),WORD\r\n",
                                          "  func(f),REAL",
                                          "FUNC( TICKS ),",
                                          "FUNC(T",
                                          "!FUNC(F),STRING\r\n",
                                          "FUNC X(T"};
    std::mt19937 piece_random(20261222);
    const std::array<int, 4> by_pieces = CompareOnRandomTexts(20000, {"TICKS", "T", "F"}, [&] {
        std::string text;
        const int count = static_cast<int>(piece_random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[piece_random() % pieces.size()];
        return text;
    });
    EXPECT_GT(by_pieces[static_cast<std::size_t>(kFound)],
              1000);  // the texts do reach declarations
}

}  // namespace
}  // namespace engine
