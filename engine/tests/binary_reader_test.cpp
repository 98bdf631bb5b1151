// SPDX-License-Identifier: MIT
#include "engine/binary_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tests/recording_channel.hpp"
#include "tests/support/conversion/xpk_builder.hpp"

namespace engine {
namespace {

using test_support::XpkBuilder;
using testing::RecordingChannel;
using Lines = std::vector<std::string>;

// Feeds hand-built binaries to ReadBinaryModule and checks the progress lines sent to the user
// channel against the routine list or failure that comes back. XpkBuilder makes the bytes; Read
// runs the reader on a fresh RecordingChannel and flattens the outcome into plain strings, so that
// a whole run compares in a few expectations. One test calls the reader directly, because it needs
// the typed list. The tests share only constants, so their order does not matter.
struct ReaderRun {
    bool ok;
    Lines lines;
    Lines messages;                   // the failure's message, if any
    std::vector<std::string> stored;  // the routines' names on success
};

// Reads `bytes` as the binary NAME.BIN, for a user who wants the progress
// lines or not. The routines are stored with their counts and type codes.
ReaderRun Read(const std::string& bytes, bool want_lines = true) {
    RecordingChannel user;
    user.want_lines = want_lines;
    const Result<RoutineList> result = ReadBinaryModule(bytes, "NAME.BIN", user);
    // Messages start as whatever the reader itself showed on the channel. The failure is appended
    // below, so a test that expects exactly one message also checks that the reader returns its
    // failure without showing it.
    ReaderRun run{result.ok(), user.lines, user.messages, {}};
    if (result.ok()) {
        for (const BinaryRoutine& routine : result.value()) {
            std::string stored = routine.name;
            // A count of zero leaves the bare name, while a negative count still gets its suffix:
            // -1 with no codes becomes "NONE/-1:", and one LONG parameter becomes "GETDATE/1:3,".
            if (routine.parameters.count != 0)
                stored += "/" + std::to_string(routine.parameters.count) + ":";
            for (const TypeCode code : routine.parameters.used())
                stored += std::to_string(static_cast<int>(code)) + ",";
            run.stored.push_back(stored);
        }
    } else {
        // The message as the command line prints it, with its reason.
        std::string message(result.failure().text().view());
        // Failures without a reason, such as a wrong signature, must compare as the bare message,
        // so the parentheses are added only when there is something to put in them.
        if (const std::string reason = result.failure().reason(); !reason.empty())
            message += " (" + reason + ")";
        run.messages.push_back(message);
    }
    return run;
}

// One function with a single parameter of type byte 2, which is echoed as LONG and stored as code
// 3.
const std::string kOneRoutine = XpkBuilder(1).routine("GETDATE", 1, 1).parameter(2).bytes();

TEST(BinaryReader, EchoesTheRoutineTable) {
    const ReaderRun run = Read(kOneRoutine);
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.lines, (Lines{"Number Of Routines     : 1", "Procedure Name         : GETDATE",
                                "Number Parameters      : 1", "Parameter Type         : LONG"}));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(run.stored, (std::vector<std::string>{"GETDATE/1:3,"}));
}

TEST(BinaryReader, StoresTypeCodesAndDescriptors) {
    RecordingChannel user;
    XpkBuilder binary(3);
    binary.routine("TYPES", 7, 8);
    // The stored code is the type byte plus one: 0 becomes String, 9 becomes 10 and 254 becomes
    // 255. Byte 255 is the edge of that range and ends as None.
    for (int type : {0, 1, 2, 3, 4, 9, 254, 255})
        binary.parameter(static_cast<std::uint8_t>(type));
    binary.routine("NEGATIVE", 0, -1);  // no parameter descriptor follows
    binary.routine("WIDE", 1, 64);
    for (int i = 0; i < 64; ++i)
        binary.parameter(static_cast<std::uint8_t>(i % 3));
    // The bytes end right after the last descriptor.
    const Result<RoutineList> result = ReadBinaryModule(binary.bytes(), "NAME.BIN", user);
    ASSERT_TRUE(result.ok());
    const RoutineList& routines = result.value();
    // The size must hold before the list is indexed below, hence an assertion that ends the test.
    ASSERT_EQ(routines.size(), 3u);
    const BinaryRoutine& types = routines[0];
    EXPECT_TRUE(types.is_function);
    const std::vector<TypeCode> expected_codes{TypeCode::String, TypeCode::Short, TypeCode::Long,
                                               TypeCode::Real,   TypeCode::Real2, TypeCode{10},
                                               TypeCode{255},    TypeCode::None};
    EXPECT_EQ(std::vector<TypeCode>(types.parameters.used().begin(), types.parameters.used().end()),
              expected_codes);
    // The second argument of routine() decides this: 0 gives a procedure, while 7 above, like any
    // plain 1 elsewhere, gives a function.
    EXPECT_FALSE(routines[1].is_function);
    // The negative count is kept as read, but used() is empty. Code that walks the parameters must
    // go through used() and not loop on count.
    EXPECT_EQ(routines[1].parameters.count, -1);
    EXPECT_TRUE(routines[1].parameters.used().empty());
    EXPECT_EQ(routines[2].name, "WIDE");
    ASSERT_EQ(routines[2].parameters.used().size(), 64u);
    // The last index of the largest accepted table; 63 % 3 is 0, hence the first type.
    EXPECT_EQ(routines[2].parameters.used()[63], TypeCode::String);  // byte 0

    // The echo is coarser than the stored codes: bytes 3, 4, 9, 254 and 255 all read SREAL here,
    // although their codes differ.
    const Lines expected_types{"STRING", "SHORT", "LONG",  "SREAL",
                               "SREAL",  "SREAL", "SREAL", "SREAL"};
    for (std::size_t i = 0; i < expected_types.size(); ++i) {
        EXPECT_EQ(user.lines[3 + i], "Parameter Type         : " + expected_types[i]);
    }
    EXPECT_EQ(user.lines[11], "Procedure Name         : NEGATIVE");
    EXPECT_EQ(user.lines[12], "Number Parameters      : -1");
    EXPECT_EQ(user.lines[13], "Procedure Name         : WIDE");
    // The table count, then two lines for each routine plus one for each parameter: 79 in all.
    // NEGATIVE adds only its two.
    EXPECT_EQ(user.lines.size(), 1u + 2 + 8 + 2 + 2 + 64);
}

TEST(BinaryReader, CountsAreUnsignedAndZeroEndsTheTable) {
    // With a count of zero the trailing text must be neither parsed nor reported as an error.
    ReaderRun empty = Read(XpkBuilder(0).raw("anything at all").bytes());
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.lines, (Lines{"Number Of Routines     : 0"}));
    EXPECT_TRUE(empty.stored.empty());

    // 255 is the largest count one byte holds; read as a signed byte it would be -1 and the table
    // would look empty.
    XpkBuilder many(255);
    for (int i = 0; i < 255; ++i)
        many.routine("R" + std::to_string(i + 1), 0, 0);
    ReaderRun full = Read(many.bytes());
    EXPECT_TRUE(full.ok);
    EXPECT_EQ(full.lines.front(), "Number Of Routines     : 255");
    ASSERT_EQ(full.stored.size(), 255u);
    EXPECT_EQ(full.stored[254], "R255");

    // Without the lines the same routines, with the same types.
    XpkBuilder wide(2);
    wide.routine("WIDE", 1, 64);
    // The product wraps at 256, so i = 7 gives 259, stored as 3. As 37 is odd, the 64 bytes are
    // all different and spread over the whole range.
    for (int i = 0; i < 64; ++i)
        wide.parameter(static_cast<std::uint8_t>(i * 37));
    wide.routine("NONE", 0, -1);
    const ReaderRun echoed = Read(wide.bytes());
    const ReaderRun quiet = Read(wide.bytes(), false);
    EXPECT_TRUE(quiet.ok);
    EXPECT_TRUE(quiet.lines.empty());
    EXPECT_EQ(quiet.stored, echoed.stored);
    EXPECT_EQ(quiet.stored[1], "NONE/-1:");
}

TEST(BinaryReader, NameWithoutTerminatorKeepsTwelveCharacters) {
    // The name has 13 characters; the last, M, is dropped from both the echo and the stored name.
    const ReaderRun run = Read(XpkBuilder(1).routine("ABCDEFGHIJKLM", 0, 0).bytes());
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.lines[1], "Procedure Name         : ABCDEFGHIJKL");
    EXPECT_EQ(run.stored, (std::vector<std::string>{"ABCDEFGHIJKL"}));
}

struct FailureCase {
    const char* label;
    std::string bytes;
    Lines lines;
    std::string message;
};

TEST(BinaryReader, Failures) {
    // Promises two routines but holds one, in 34 bytes: a 10-byte header and 24 bytes for FIRST
    // with its parameter. Cases below append to it to break the second routine at a chosen place.
    const std::string first = XpkBuilder(2).routine("FIRST", 0, 1).parameter(0).bytes();
    const Lines first_lines{"Number Of Routines     : 2", "Procedure Name         : FIRST",
                            "Number Parameters      : 1", "Parameter Type         : STRING"};
    // Takes the lines by value, so the shared first_lines stays unchanged for the other cases.
    auto with = [](Lines lines, std::initializer_list<std::string> more) {
        lines.insert(lines.end(), more);
        return lines;
    };
    // The expected lines show where reading stops. A bad name is refused before its echo, whereas
    // 65 parameters are refused after name and count are echoed. Where a second builder is
    // appended, substr(10) strips its header. The cut parameter ends at 34 + 24 + 2 = 60 bytes.
    // The nine-byte header needs an explicit length because it contains zero bytes.
    const std::vector<FailureCase> cases{
        {"nine bytes",
         std::string("BIO\0\0\0\0\0\x01", 9),
         {},
         "Could Not Read NAME.BIN (the file ends after 9 bytes)"},
        {"empty file", "", {}, "Could Not Read NAME.BIN (the file ends after 0 bytes)"},
        {"lower-case signature",
         XpkBuilder(0, "bio").bytes(),
         {},
         "Invalid XPK Signature: NAME.BIN is not a XPK"},
        {"other signature",
         XpkBuilder(1, "BIN").routine("X", 0, 0).bytes(),
         {},
         "Invalid XPK Signature: NAME.BIN is not a XPK"},
        {"second descriptor missing", first, first_lines,
         "Could Not Read Routine Descriptor in NAME.BIN (the file ends after 34 bytes)"},
        {"descriptor cut short", first + std::string(16, 'A'), first_lines,
         "Could Not Read Routine Descriptor in NAME.BIN (the file ends after 50 bytes)"},
        {"65 parameters",
         XpkBuilder(2)
             .routine("FIRST", 0, 1)
             .parameter(0)
             .routine("BIG", 1, 65)
             .parameter(0)
             .bytes(),
         with(first_lines, {"Procedure Name         : BIG", "Number Parameters      : 65"}),
         "Too Many Parameter In Procedure Definition BIG"},
        {"parameter cut short",
         first + XpkBuilder(0).routine("SECOND", 0, 2).parameter(1).bytes().substr(10) + "\x02\x01",
         with(first_lines, {"Procedure Name         : SECOND", "Number Parameters      : 2",
                            "Parameter Type         : SHORT"}),
         "Could Not Read Parameter Descriptor in NAME.BIN (the file ends after 60 bytes)"},
        {"control character in a name",
         first + XpkBuilder(0).routine("BAD\nLINE", 0, 0).bytes().substr(10), first_lines,
         "Invalid Routine Name In NAME.BIN"},
        {"delete in a name",
         XpkBuilder(1).routine("DEL\x7f", 0, 0).bytes(),
         {"Number Of Routines     : 1"},
         "Invalid Routine Name In NAME.BIN"},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        const ReaderRun run = Read(c.bytes);
        EXPECT_FALSE(run.ok);
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_EQ(run.messages, Lines{c.message});
        // The same failure when nobody wants the lines.
        const ReaderRun quiet = Read(c.bytes, false);
        EXPECT_FALSE(quiet.ok);
        EXPECT_TRUE(quiet.lines.empty());
        EXPECT_EQ(quiet.messages, Lines{c.message});
    }
}

// A name that would not compile in the module, or that would rewrite its
// text, is refused as soon as its descriptor is read; the names of the
// language stay readable.
TEST(BinaryReader, RoutineNamesThatBreakTheModule) {
    // FOURTEENCHA!X has its exclamation mark as the twelfth character, the last one kept, so it is
    // still refused.
    const std::vector<std::string> refused{
        "",       " ",       " LEAD",   "TRAIL ", "TWO WORDS",
        "IT'S",   "SAY\"HI", "F(X",     "F)X",    "A,B",
        "BANG!",  "!",       "()",      "'",      "\x1b[2J",
        "TAB\tX", "LF\nX",   "DEL\x7f", "\x01",   "FOURTEENCHA!X",
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE("name \"" + name + "\"");
        const ReaderRun run =
            Read(XpkBuilder(2).routine("FIRST", 0, 0).routine(name, 1, 1).parameter(0).bytes());
        EXPECT_FALSE(run.ok);
        // The refused routine leaves no line of its own, while FIRST, read before it, has already
        // been echoed.
        EXPECT_EQ(run.lines, (Lines{"Number Of Routines     : 2", "Procedure Name         : FIRST",
                                    "Number Parameters      : 0"}));
        EXPECT_EQ(run.messages, Lines{"Invalid Routine Name In NAME.BIN"});
    }
    // In TWELVECHARSX! the mark is the thirteenth character. It is cut off before it could matter,
    // so the name is accepted.
    for (const std::string name :
         {"GET_DATE", "lower", "X$1", "A.B", "TWELVECHARSX", "TWELVECHARSX!"}) {
        SCOPED_TRACE(name);
        const ReaderRun run = Read(XpkBuilder(1).routine(name, 0, 0).bytes());
        EXPECT_TRUE(run.ok);
        EXPECT_TRUE(run.messages.empty());
        // Names of up to twelve characters pass through substr unchanged; only the last one is
        // shortened.
        EXPECT_EQ(run.stored, std::vector<std::string>{name.substr(0, 12)});
    }
}

}  // namespace
}  // namespace engine
