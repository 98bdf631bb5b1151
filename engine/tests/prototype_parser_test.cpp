// SPDX-License-Identifier: MIT
#include "engine/prototype_parser.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/binary_reader.hpp"
#include "engine/tests/reference_search.hpp"
#include "engine/tests/test_support.hpp"

namespace engine {
namespace {

using testing::RecordingChannel;
using testing::XpkBuilder;
using Lines = std::vector<std::string>;

constexpr auto kFound = DeclarationSearch::Found;
constexpr auto kNotDeclared = DeclarationSearch::NotDeclared;
constexpr auto kSyntax = DeclarationSearch::InvalidSyntax;
constexpr auto kBadType = DeclarationSearch::InvalidReturnType;
constexpr auto kNone = TypeCode::None;
constexpr auto kString = TypeCode::String;
constexpr auto kShort = TypeCode::Short;
constexpr auto kLong = TypeCode::Long;
constexpr auto kReal = TypeCode::Real;

DeclarationResult Find(const std::string& text, const char* name) {
    return FindDeclaration(text.data(), text.size(), name);
}

struct DeclarationCase {
    const char* label;
    std::string text;
    const char* name;
    DeclarationSearch outcome;
    TypeCode type;
};

TEST(PrototypeParser, DeclarationCases) {
    const std::string clock =
        "! Prototypes of the clock module\r\n    FUNC(DAYNUM),LONG\r\n    FUNC(TICKS),REAL\r\n";
    const std::vector<DeclarationCase> cases{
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
    for (const DeclarationCase& c : cases) {
        SCOPED_TRACE(c.label);
        const DeclarationResult result = Find(c.text, c.name);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.return_type, c.type);
    }
}

// The walk stops only where a FUNC token or a comment can begin; texts made
// of the pieces that steer it must give what the step-by-step search gives.
TEST(PrototypeParser, AgreesWithTheStepByStepSearch) {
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
    std::mt19937 random(20261222);
    int found = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int count = static_cast<int>(random() % 40);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % pieces.size()];
        const std::vector<std::string_view> names{"TICKS", "T", "F"};
        DeclarationTable table(text.c_str(), text.size(), names);
        reference::Search reference(text);
        for (std::string_view name : names) {
            const DeclarationResult fast = table.find(name);
            const DeclarationResult plain = reference.declarationOf(name);
            ASSERT_EQ(fast.outcome, plain.outcome) << name << " in [" << text << "]";
            ASSERT_EQ(fast.return_type, plain.return_type) << name << " in [" << text << "]";
            found += fast.outcome == kFound;
        }
    }
    EXPECT_GT(found, 1000);  // the texts do reach declarations
}

// The routines of `binary`, as the reader gives them, and the parser's
// outcome for them on a prototype file called CLOCK.CPY.
class ParserTest : public ::testing::Test {
  protected:
    void load(const XpkBuilder& binary) {
        RecordingChannel reader_lines;
        Result<RoutineList> read = ReadBinaryModule(binary.bytes(), "BINARY.BIN", reader_lines);
        ASSERT_TRUE(read.ok());
        routines_ = read.value();
    }
    // True on success; the message of a failure in `message`.
    bool parse(const std::string& text) {
        return take(ParsePrototypeFile(text, "CLOCK.CPY", routines_));
    }
    bool take(Result<InterfaceList> result) {
        interfaces_.clear();
        message_.clear();
        if (!result.ok()) {
            message_ = result.failure().text().view();
            return false;
        }
        interfaces_ = result.value();
        return true;
    }

    RoutineList routines_;
    InterfaceList interfaces_;
    std::string message_;
};

std::vector<TypeCode> Types(const InterfaceRoutine& routine) {
    return {routine.parameters.used().begin(), routine.parameters.used().end()};
}

TEST_F(ParserTest, WorkedExample) {
    load(XpkBuilder(3)
             .routine("SETALARM", 0, 2)
             .parameter(1)
             .parameter(0)
             .routine("DAYNUM", 1, 1)
             .parameter(0)
             .routine("TICKS", 1, 0));
    ASSERT_TRUE(
        parse("! Prototypes of the clock module\r\n    FUNC(DAYNUM),LONG\r\n"
              "    FUNC(TICKS),REAL\r\n"));
    EXPECT_TRUE(message_.empty());
    ASSERT_EQ(interfaces_.size(), 3u);
    const InterfaceRoutine& alarm = interfaces_[0];
    EXPECT_EQ(alarm.name, "SETALARM");
    EXPECT_EQ(alarm.parameters.count, 2);
    EXPECT_EQ(Types(alarm), (std::vector<TypeCode>{TypeCode::Short, TypeCode::String}));
    EXPECT_EQ(alarm.return_type, TypeCode::None);
    const InterfaceRoutine& daynum = interfaces_[1];
    EXPECT_EQ(daynum.name, "DAYNUM");
    EXPECT_EQ(Types(daynum), std::vector<TypeCode>{TypeCode::String});
    EXPECT_EQ(daynum.return_type, TypeCode::Long);
    const InterfaceRoutine& ticks = interfaces_[2];
    EXPECT_EQ(ticks.name, "TICKS");
    EXPECT_EQ(ticks.parameters.count, 0);
    EXPECT_EQ(ticks.return_type, TypeCode::Real);
}

TEST_F(ParserTest, ProceduresAreNeverLookedUp) {
    load(XpkBuilder(2).routine("SETALARM", 0, -3).routine("OTHER", 0, 0));
    ASSERT_TRUE(parse("FUNC(SETALARM),BAD\r\nanything"));
    ASSERT_EQ(interfaces_.size(), 2u);
    EXPECT_EQ(interfaces_[0].return_type, TypeCode::None);
    EXPECT_EQ(interfaces_[0].parameters.count, -3);
}

TEST_F(ParserTest, EmptyFileHasNoDeclarations) {
    load(XpkBuilder(1).routine("SETALARM", 0, 0));
    EXPECT_TRUE(parse(""));
    ASSERT_EQ(interfaces_.size(), 1u);
    EXPECT_EQ(interfaces_[0].name, "SETALARM");

    load(XpkBuilder(1).routine("Ticks", 1, 0));
    EXPECT_FALSE(parse(""));
    EXPECT_EQ(message_, "CLOCK.CPY Does Not Declare Function Ticks");
}

TEST_F(ParserTest, FailuresNameTheRoutineAsStored) {
    struct Case {
        std::string text;
        std::string message;
    };
    const std::vector<Case> cases{
        {"FUNC(first),LONG\r\n", "CLOCK.CPY Does Not Declare Function Second"},
        {"FUNC(first),LONG\r\nFUNC(SECOND", "Function Second Has Invalid Syntax In CLOCK.CPY"},
        {"FUNC(first),LONG\r\nFUNC(SECOND),INT\r\n",
         "Function Second Has Invalid Return Type In CLOCK.CPY"},
    };
    load(XpkBuilder(3).routine("First", 1, 0).routine("Second", 1, 0).routine("Third", 1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(parse(c.text));
        EXPECT_EQ(message_, c.message);
    }
}

}  // namespace
}  // namespace engine
