// The declaration search against a plain, step-by-step search written here on
// its own: one token at a time, every "!" tested only where a token may begin.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/prototype_parser.hpp"
#include "platform/core/ascii.hpp"

namespace engine {
namespace {

constexpr auto kFound = DeclarationSearch::kFound;
constexpr auto kNotDeclared = DeclarationSearch::kNotDeclared;
constexpr auto kSyntax = DeclarationSearch::kInvalidSyntax;
constexpr auto kBadType = DeclarationSearch::kInvalidReturnType;

class PlainSearch {
  public:
    PlainSearch(const std::string& text) : text_(text), end_(text.find('\0')) {
        if (end_ == std::string::npos)
            end_ = text.size();
    }

    DeclarationResult Find(const std::string& name) const {
        std::size_t p = 0;
        std::string token;
        while (true) {
            if (p >= end_)  // S1
                return {kNotDeclared, 0};
            if (text_[p] == '!') {  // S2
                while (p < end_ && text_[p] != '\n')
                    ++p;
                continue;
            }
            Take(p, " \t\n\r(", token);                               // S3
            if (!platform::EqualsIgnoringAsciiCase(token, "FUNC")) {  // S4
                if (p < end_)
                    ++p;
                continue;
            }
            std::size_t q = p;  // S5
            while (q < end_ && text_[q] != '(')
                ++q;
            while (q < end_ && !platform::IsAsciiLetter(text_[q]))
                ++q;
            if (q >= end_)
                return {kNotDeclared, 0};
            p = q;
            Take(p, " \t)", token);                                 // S6
            if (!platform::EqualsIgnoringAsciiCase(token, name)) {  // S7
                if (p < end_)
                    ++p;
                continue;
            }
            if (!Take(p, " \t),", token))  // S8
                return {kSyntax, 0};
            for (const auto& [word, code] : kWords) {  // S9
                if (token.compare(0, std::strlen(word), word) == 0)
                    return {kFound, code};
            }
            return {kBadType, 0};
        }
    }

  private:
    static constexpr std::pair<const char*, TypeCode> kWords[] = {
        {"STRING", 1}, {"WORD", 2}, {"LONG", 3}, {"REAL", 4}};

    // The token from p; the 256-byte buffer keeps 255 characters of it.
    bool Take(std::size_t& p, const char* delimiters, std::string& token) const {
        if (p >= end_)
            return false;
        auto is_delimiter = [delimiters](char c) {
            return c != '\0' && std::strchr(delimiters, c) != nullptr;
        };
        while (p < end_ && is_delimiter(text_[p]))
            ++p;
        const std::size_t start = p;
        while (p < end_ && !is_delimiter(text_[p]))
            ++p;
        token = text_.substr(start, std::min<std::size_t>(p - start, 255));
        return true;
    }

    const std::string& text_;
    std::size_t end_;
};

// The engine's search on a buffer of exactly the text and one zero byte, so
// that the address sanitizer sees any read past it.
DeclarationResult EngineFind(const std::string& text, const char* name) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    return FindDeclaration(buffer.data(), text.size(), name);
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
        {"mark right after FUNC( is skipped to the name", "FUNC(!TICKS),LONG", "TICKS", kFound, 3},
        {"mark after X( opens a comment", "X(!FUNC(TICKS),LONG\r\nFUNC(TICKS),WORD", "TICKS",
         kFound, 2},
        {"mark after a non-matching name and )", "FUNC(A)!FUNC(TICKS),LONG", "TICKS", kNotDeclared,
         0},
        {"mark after a non-matching name and a blank", "FUNC(A) !FUNC(TICKS),LONG", "TICKS",
         kNotDeclared, 0},
        {"mark after a non-matching name and two blanks", "FUNC(A)  !x FUNC(TICKS),LONG", "TICKS",
         kFound, 3},
        {"mark after two blanks is text", "X  !FUNC(TICKS),REAL", "TICKS", kNotDeclared, 0},
        {"mark after two blanks, then FUNC", "X  ! FUNC(TICKS),REAL", "TICKS", kFound, 4},
        {"mark after CR LF is text", "X\r\n!x FUNC(TICKS),REAL", "TICKS", kFound, 4},
        {"mark after a comment line is text", "!a\n!b FUNC(TICKS),WORD", "TICKS", kFound, 2},
        {"mark inside a token", "X!FUNC(TICKS),LONG", "TICKS", kNotDeclared, 0},
        {"FUNC right after a non-matching name", "FUNC(A)FUNC(TICKS),LONG", "TICKS", kFound, 3},
        {"FUNC inside the name run", "FUNC(A XFUNC(TICKS),LONG", "TICKS", kNotDeclared, 0},
        {"FUNC ended by the end of the text", "xx FUNC", "TICKS", kNotDeclared, 0},
        {"FUNC without a parenthesis", "FUNC TICKS,LONG\r\n", "TICKS", kNotDeclared, 0},
        {"parenthesis lines further on", "FUNC\r\n! c\r\n\tx (\r\n9TICKS),STRING", "TICKS", kFound,
         1},
        {"FUNC ended by a zero byte", "FUNC" + z + "(TICKS),LONG", "TICKS", kNotDeclared, 0},
        {"name ended by a zero byte", "FUNC(TICKS" + z + "),LONG", "TICKS", kSyntax, 0},
        {"name ended by the end", "FUNC(TICKS", "TICKS", kSyntax, 0},
        {"only blanks after the name", "FUNC(TICKS  ", "TICKS", kBadType, 0},
        {"ends after )", "FUNC(TICKS)", "TICKS", kBadType, 0},
        {"name runs across CR LF", "FUNC(TIC\r\nKS),LONG", "TIC\r\nKS", kFound, 3},
        {"type word runs across CR LF", "FUNC(TICKS),LO\r\nNG", "TICKS", kBadType, 0},
        {"type word starting the next line", "FUNC(TICKS)\r\nLONG", "TICKS", kBadType, 0},
        {"type word after blanks and commas", "FUNC(TICKS) ,\t, ,)LONG", "TICKS", kFound, 3},
        {"match after a non-matching declaration", "FUNC(TICK),REAL FUNC(ticks),WORD", "TICKS",
         kFound, 2},
        {"high bytes before the name",
         "FUNC(\x80\xff"
         "TICKS),LONG",
         "TICKS", kFound, 3},
        {"high byte in the name", "FUNC(TI\x80KS),LONG", "TI\x80KS", kFound, 3},
        {"high byte after FUNC", "FUNC\x80(TICKS),LONG", "TICKS", kNotDeclared, 0},
        {"name of 255 characters and more", "FUNC(" + std::string(300, 'T') + "),LONG FUNC(T),WORD",
         "T", kFound, 2},
        {"keyword of 300 characters", std::string(296, 'x') + "FUNC(T),WORD FUNC(T),LONG", "T",
         kFound, 3},
        {"FUNC across a line end is two tokens", "FU\r\nNC(T),LONG", "T", kNotDeclared, 0},
        {"mixed case FUNC", "fUnC(t),REAL", "T", kFound, 4},
        {"comment without a line end", "!FUNC(T),LONG", "T", kNotDeclared, 0},
        {"empty name never matches", "FUNC(T),LONG", "", kNotDeclared, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const PlainSearch plain(c.text);
        const DeclarationResult expected = plain.Find(c.name);
        // The plain search itself reads these texts as the table says.
        EXPECT_EQ(expected.outcome, c.outcome);
        EXPECT_EQ(expected.return_type, c.type);
        const DeclarationResult result = EngineFind(c.text, c.name);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.return_type, c.type);
    }
}

// Random texts over an alphabet that steers the search: the letters of FUNC
// and of the names, the marks and delimiters of all three sets, line ends,
// the zero byte and high bytes, with whole words and declarations of varied
// shape mixed in.
TEST(DeclarationSearch, AgreesWithThePlainSearchOnRandomTexts) {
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
    const std::vector<const char*> names{"TICKS", "T", "F", "FUNC", "C", "t!", "S"};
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
        const PlainSearch plain(text);
        for (const char* name : names) {
            const DeclarationResult expected = plain.Find(name);
            const DeclarationResult result = EngineFind(text, name);
            ASSERT_EQ(result.outcome, expected.outcome) << name << " in " << Describe(text);
            ASSERT_EQ(result.return_type, expected.return_type) << name << " in " << Describe(text);
            ++outcomes[static_cast<int>(expected.outcome)];
        }
    }
    // Every way a search can end was met many times.
    for (int count : outcomes)
        EXPECT_GT(count, 300);
}

}  // namespace
}  // namespace engine
