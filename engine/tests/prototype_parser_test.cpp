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

using testing::MemoryFile;
using testing::RecordingChannel;
using testing::XpkBuilder;
using Lines = std::vector<std::string>;

constexpr auto kFound = DeclarationSearch::kFound;
constexpr auto kNotDeclared = DeclarationSearch::kNotDeclared;
constexpr auto kSyntax = DeclarationSearch::kInvalidSyntax;
constexpr auto kBadType = DeclarationSearch::kInvalidReturnType;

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
        {"example, first", clock, "DAYNUM", kFound, 3},
        {"example, second", clock, "TICKS", kFound, 4},
        {"name without case", "    FUNC(daynum),LONG\r\n", "DAYNUM", kFound, 3},
        {"word with case", "    FUNC(DAYNUM),long\r\n", "DAYNUM", kBadType, 0},
        {"keyword without case", "    func(TICKS),STRING\r\n", "TICKS", kFound, 1},
        {"LONGINT", "FUNC(T),LONGINT\r\n", "T", kFound, 3},
        {"REALLY", "FUNC(T),REALLY\r\n", "T", kFound, 4},
        {"STRINGS", "FUNC(T),STRINGS\r\n", "T", kFound, 1},
        {"WORDS", "FUNC(T),WORDS\r\n", "T", kFound, 2},
        {"unknown word", "FUNC(T),SHORT\r\n", "T", kBadType, 0},
        {"last line without line end", "    FUNC(TICKS),REAL", "TICKS", kFound, 4},
        {"ends after the name", "    FUNC(TICKS", "TICKS", kSyntax, 0},
        {"ends after the parenthesis", "    FUNC(TICKS)", "TICKS", kBadType, 0},
        {"text before the parenthesis", "    FUNC X(DAYNUM),LONG\r\n", "DAYNUM", kFound, 3},
        {"blanks around", "    FUNC (DAYNUM) , LONG\r\n", "DAYNUM", kFound, 3},
        {"non-letters before the name", "    FUNC( _9DAYNUM),LONG\r\n", "DAYNUM", kFound, 3},
        {"parenthesis on a later line", "FUNC\r\n\r\n  (TICKS),WORD\r\n", "TICKS", kFound, 2},
        {"word on the next line", "FUNC(TICKS),\r\nLONG\r\n", "TICKS", kBadType, 0},
        {"name runs across the line end", "    FUNC(DAYNUM\r\n),LONG\r\n", "DAYNUM", kNotDeclared,
         0},
        {"longer name", "    FUNC(DAYNUMBER),LONG\r\n", "DAYNUM", kNotDeclared, 0},
        {"FUNC inside a word", "    XFUNC(DAYNUM),LONG\r\n", "DAYNUM", kNotDeclared, 0},
        {"FUNCS", "    FUNCS(DAYNUM),LONG\r\n", "DAYNUM", kNotDeclared, 0},
        {"FUNC and a comma", "    FUNC,DAYNUM\r\n", "DAYNUM", kNotDeclared, 0},
        {"FUNC, comma, parenthesis", "    FUNC,(DAYNUM),LONG\r\n", "DAYNUM", kNotDeclared, 0},
        {"first line a comment", "!FUNC(TICKS),LONG\r\n", "TICKS", kNotDeclared, 0},
        {"second comment line is text", "! first line\r\n! FUNC(TICKS),WORD\r\n", "TICKS", kFound,
         2},
        {"comment after a token ended by a line feed", "X\n! FUNC(TICKS),LONG\n", "TICKS",
         kNotDeclared, 0},
        {"comment after a blank", "X ! FUNC(TICKS),LONG\r\nFUNC(TICKS),WORD\r\n", "TICKS", kFound,
         2},
        {"a mark inside a line is text", "X\r\n! FUNC(TICKS),LONG\r\n", "TICKS", kFound, 3},
        {"zero byte ends the text", std::string("FUNC(X),LONG\r\n\0FUNC(TICKS),LONG\r\n", 34),
         "TICKS", kNotDeclared, 0},
        {"first declaration decides", "FUNC(TICKS),BAD\r\nFUNC(TICKS),LONG\r\n", "TICKS", kBadType,
         0},
        {"other declarations are passed", "FUNC(A),LONG\r\nFUNC(B),WORD\r\nFUNC(C),REAL\r\n", "C",
         kFound, 4},
        {"long run is one token", std::string(255, 'X') + "FUNC(TICKS),LONG", "TICKS", kNotDeclared,
         0},
        {"long token before a declaration", std::string(600, 'X') + " FUNC(TICKS),LONG", "TICKS",
         kFound, 3},
        {"empty text", "", "TICKS", kNotDeclared, 0},
        {"only FUNC", "FUNC", "TICKS", kNotDeclared, 0},
        {"no letter after the parenthesis", "FUNC( 99 ", "TICKS", kNotDeclared, 0},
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
            const DeclarationResult fast = table.Find(name);
            const DeclarationResult plain = reference.For(name);
            ASSERT_EQ(fast.outcome, plain.outcome) << name << " in [" << text << "]";
            ASSERT_EQ(fast.return_type, plain.return_type) << name << " in [" << text << "]";
            found += fast.outcome == kFound;
        }
    }
    EXPECT_GT(found, 1000);  // the texts do reach declarations
}

// An engine whose RoutineList holds the routines of `binary`; the prototype
// file is called CLOCK.CPY.
class ParserTest : public ::testing::Test {
  protected:
    void Load(const XpkBuilder& binary) {
        ConversionEngine::State::StoreName(state.PrototypeFileName, "CLOCK.CPY");
        auto file = MemoryFile(binary.bytes());
        ASSERT_EQ(ReadBinaryModule(state, file.get()), 1);
        user.lines.clear();
    }
    int Parse(const std::string& text) {
        auto file = MemoryFile(text);
        return ParsePrototypeFile(state, file.get());
    }
    std::vector<std::string> InterfaceNames() const {
        std::vector<std::string> names;
        for (const InterfaceRoutine& r : state.InterfaceList)
            names.emplace_back(r.name);
        return names;
    }

    RecordingChannel user;
    ConversionEngine engine{user};
    ConversionEngine::State& state = engine.state();
};

TEST_F(ParserTest, WorkedExample) {
    Load(XpkBuilder(3)
             .Routine("SETALARM", 0, 2)
             .Parameter(1)
             .Parameter(0)
             .Routine("DAYNUM", 1, 1)
             .Parameter(0)
             .Routine("TICKS", 1, 0));
    ASSERT_EQ(Parse("! Prototypes of the clock module\r\n    FUNC(DAYNUM),LONG\r\n"
                    "    FUNC(TICKS),REAL\r\n"),
              1);
    EXPECT_TRUE(user.messages.empty());
    EXPECT_TRUE(user.lines.empty());
    EXPECT_TRUE(state.RoutineList.empty());
    ASSERT_EQ(state.InterfaceList.size(), 3u);
    const InterfaceRoutine& alarm = state.InterfaceList[0];
    EXPECT_STREQ(alarm.name, "SETALARM");
    EXPECT_EQ(alarm.parameter_count, 2);
    EXPECT_EQ(alarm.parameter_types[0], 2);
    EXPECT_EQ(alarm.parameter_types[1], 1);
    EXPECT_EQ(alarm.return_type, 0);
    const InterfaceRoutine& daynum = state.InterfaceList[1];
    EXPECT_EQ(daynum.parameter_count, 1);
    EXPECT_EQ(daynum.parameter_types[0], 1);
    EXPECT_EQ(daynum.return_type, 3);
    const InterfaceRoutine& ticks = state.InterfaceList[2];
    EXPECT_EQ(ticks.parameter_count, 0);
    EXPECT_EQ(ticks.return_type, 4);
    // The bytes after the name are zero.
    EXPECT_EQ(std::memcmp(ticks.name, "TICKS\0\0\0\0\0\0\0\0", 13), 0);
}

TEST_F(ParserTest, ProceduresAreNeverLookedUp) {
    Load(XpkBuilder(2).Routine("SETALARM", 0, -3).Routine("OTHER", 0, 0));
    ASSERT_EQ(Parse("FUNC(SETALARM),BAD\r\nanything"), 1);
    ASSERT_EQ(state.InterfaceList.size(), 2u);
    EXPECT_EQ(state.InterfaceList[0].return_type, 0);
    EXPECT_EQ(state.InterfaceList[0].parameter_count, -3);
}

TEST_F(ParserTest, EmptyFileHasNoDeclarations) {
    Load(XpkBuilder(1).Routine("SETALARM", 0, 0));
    EXPECT_EQ(Parse(""), 1);
    EXPECT_EQ(InterfaceNames(), std::vector<std::string>{"SETALARM"});

    Load(XpkBuilder(1).Routine("Ticks", 1, 0));
    EXPECT_EQ(Parse(""), 0);
    EXPECT_EQ(user.messages, Lines{"CLOCK.CPY Does Not Declare Function Ticks"});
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Load(XpkBuilder(3).Routine("First", 1, 0).Routine("Second", 1, 0).Routine("Third", 1, 0));
        user.messages.clear();
        EXPECT_EQ(Parse(c.text), 0);
        EXPECT_EQ(user.messages, Lines{c.message});
        EXPECT_EQ(InterfaceNames(), std::vector<std::string>{"First"});
        EXPECT_EQ(state.RoutineList.size(), 3u);  // not freed on failure
    }
}

TEST_F(ParserTest, UnreadableFile) {
    Load(XpkBuilder(1).Routine("SETALARM", 0, 0));
    testing::TempDir dir;
    testing::WriteFile(dir / "clock.cpy", "FUNC(X),LONG\r\n");
    // Opened for appending only: the length is known, the read fails.
    InputFile file(std::fopen((dir / "clock.cpy").c_str(), "ab"));
    ASSERT_TRUE(file);
    EXPECT_EQ(ParsePrototypeFile(state, file.get()), 0);
    EXPECT_EQ(user.messages, Lines{"Could not read CLOCK.CPY"});
}

}  // namespace
}  // namespace engine
