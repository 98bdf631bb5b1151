// SPDX-License-Identifier: MIT
// The one walk over the prototype text against the step-by-step search of
// the reference: on texts made to meet every step of the algorithm, and on
// random texts from a fixed seed, every name must conclude the same.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/declaration_walk.hpp"
#include "engine/tests/reference_search.hpp"

namespace engine {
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

// Every name's conclusion from one table over the text, the names asked in
// the given order or the reverse, on a buffer of exactly the text and one
// zero byte, so that the address sanitizer sees any read past it.
std::vector<DeclarationResult> OnePass(const std::string& text,
                                       const std::vector<std::string_view>& names, bool reverse) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    DeclarationTable table(buffer.data(), text.size(), names);
    std::vector<DeclarationResult> results(names.size());
    for (std::size_t k = 0; k < names.size(); ++k) {
        const std::size_t i = reverse ? names.size() - 1 - k : k;
        results[i] = table.find(names[i]);
    }
    return results;
}

DeclarationResult EngineFind(const std::string& text, std::string_view name) {
    return OnePass(text, {name}, false)[0];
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reference::Search plain(c.text);
        const DeclarationResult expected = plain.declarationOf(c.name);
        // The plain search itself reads these texts as the table says.
        EXPECT_EQ(expected.outcome, c.outcome);
        EXPECT_EQ(expected.return_type, c.type);
        const DeclarationResult result = EngineFind(c.text, c.name);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.return_type, c.type);
    }
}

// One walk answers for all the names: the first declaration of each name
// decides for it, whatever order the names are asked in, and a place where
// the walk stops stops every search.
TEST(DeclarationSearch, OneWalkServesEveryName) {
    const std::string text =
        "FUNC(b),BAD\r\n! FUNC(C),LONG\r\nFUNC(A),LONG FUNC(B),WORD\r\nFUNC(D\r\nFUNC( 9";
    const std::vector<std::string_view> names{"B", "A", "C", "D", "E", "B"};
    const std::vector<DeclarationResult> expected{{kBadType, kNone},     {kFound, kLong},
                                                  {kFound, kLong},       {kNotDeclared, kNone},
                                                  {kNotDeclared, kNone}, {kBadType, kNone}};
    reference::Search plain(text);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(plain.declarationOf(names[i]), expected[i]) << names[i];
    for (const bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "asked last to first" : "asked first to last");
        EXPECT_EQ(OnePass(text, names, reverse), expected);
    }
}

// Random texts over an alphabet that steers the search: the letters of FUNC
// and of the names, the marks and delimiters of all three sets, line ends,
// the zero byte and high bytes, with whole words and declarations of varied
// shape mixed in.
TEST(DeclarationSearch, AgreesWithTheReferenceOnRandomTexts) {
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
    int outcomes[4] = {};
    for (int round = 0; round < 40000; ++round) {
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
        reference::Search plain(text);
        const bool reverse = round % 2 == 1;
        const std::vector<DeclarationResult> results = OnePass(text, names, reverse);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const DeclarationResult expected = plain.declarationOf(names[i]);
            ASSERT_EQ(results[i].outcome, expected.outcome) << names[i] << " in " << Describe(text);
            ASSERT_EQ(results[i].return_type, expected.return_type)
                << names[i] << " in " << Describe(text);
            ++outcomes[static_cast<int>(expected.outcome)];
        }
    }
    // Every way a search can end was met many times.
    for (int count : outcomes)
        EXPECT_GT(count, 300);
}

}  // namespace
}  // namespace engine
