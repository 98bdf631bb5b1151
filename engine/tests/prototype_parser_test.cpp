// SPDX-License-Identifier: MIT
#include "engine/prototype_parser.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/binary_reader.hpp"
#include "engine/tests/recording_channel.hpp"
#include "tests/support/conversion/clock_example.hpp"
#include "tests/support/conversion/xpk_builder.hpp"

namespace engine {
namespace {

using test_support::XpkBuilder;
using testing::RecordingChannel;
using Lines = std::vector<std::string>;

// The routines of `binary`, as the reader gives them, and the parser's
// outcome for them on a prototype file called CLOCK.CPY.
class ParserTest : public ::testing::Test {
  protected:
    // The routines come from the real reader instead of being built by hand, so the parser gets
    // names and counts in the form that the reader gives them. A second load in the same test
    // replaces the routines of the first.
    void load(const std::string& binary) {
        RecordingChannel reader_lines;
        Result<RoutineList> read = ReadBinaryModule(binary, "BINARY.BIN", reader_lines);
        // A fatal assertion in a helper ends only the helper: the test goes on, with routines_ as
        // it was before this call.
        ASSERT_TRUE(read.ok());
        routines_ = read.value();
    }
    void load(const XpkBuilder& binary) { load(binary.bytes()); }
    // True on success; the message of a failure in `message`.
    bool parse(const std::string& text) {
        return take(ParsePrototypeFile(text, "CLOCK.CPY", routines_));
    }
    // Clears what an earlier parse left, so that a test calling parse several times cannot pass on
    // an old result. After a failure interfaces_ stays empty; after a success message_ is empty
    // and line_ is 0.
    bool take(Result<InterfaceList> result) {
        interfaces_.clear();
        message_.clear();
        line_ = 0;
        if (!result.ok()) {
            // Assigning to a std::string copies the characters, so message_ does not depend on how
            // long the text object lives.
            message_ = result.failure().text().view();
            line_ = result.failure().line;
            return false;
        }
        interfaces_ = result.value();
        return true;
    }

    RoutineList routines_;
    InterfaceList interfaces_;
    std::string message_;
    std::size_t line_ = 0;  // of the failure
};

// Makes a plain vector of the used parameters, so that one comparison checks both their types and
// their number.
std::vector<TypeCode> Types(const InterfaceRoutine& routine) {
    return {routine.parameters.used().begin(), routine.parameters.used().end()};
}

TEST_F(ParserTest, WorkedExample) {
    load(test_support::ClockBinary());
    ASSERT_TRUE(parse(test_support::ClockPrototypes()));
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

// The text would fail a function of either name: BAD is no return type, and OTHER is not declared.
// Success therefore shows that routines with 0 as the second builder argument skip the search. The
// count of -3 must also come through unchanged.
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

    // With 1 as the second argument the routine is a function and needs a declaration, so the same
    // empty text now fails.
    load(XpkBuilder(1).routine("Ticks", 1, 0));
    EXPECT_FALSE(parse(""));
    EXPECT_EQ(message_, "CLOCK.CPY Does Not Declare Function Ticks");
}

// A failure names the routine as the binary stores it and, where the
// search stopped at a declaration, carries the line of its name.
TEST_F(ParserTest, FailuresNameTheRoutineAsStored) {
    struct Case {
        std::string text;
        std::string message;
        std::size_t line;
    };
    const std::vector<Case> cases{
        {"FUNC(first),LONG\r\n", "CLOCK.CPY Does Not Declare Function Second", 0},
        {"FUNC(first),LONG\r\nFUNC(SECOND", "Function Second Has Invalid Syntax In CLOCK.CPY", 2},
        {"FUNC(first),LONG\r\n\r\nFUNC(SECOND),INT\r\n",
         "Function Second Has Invalid Return Type In CLOCK.CPY", 3},
    };
    // Third is declared in none of the texts either, yet each message names Second: the first
    // routine to fail, in the binary's order, is the one reported.
    load(XpkBuilder(3).routine("First", 1, 0).routine("Second", 1, 0).routine("Third", 1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(parse(c.text));
        EXPECT_EQ(message_, c.message);
        EXPECT_EQ(line_, c.line);
    }
}

}  // namespace
}  // namespace engine
