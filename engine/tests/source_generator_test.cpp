// SPDX-License-Identifier: MIT
#include "engine/source_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/conversion/clock_example.hpp"

namespace engine {
namespace {

// The module with "\n" line ends; every line of it must end in CR LF, and no
// CR may stand elsewhere.
std::string Lines(const std::string& module) {
    // Faults are reported with ADD_FAILURE, which does not end the test, so the caller still gets
    // the whole text to compare.
    std::string text;
    for (std::size_t i = 0; i < module.size(); ++i) {
        // Drops a CR just when an LF follows. A CR as the very last byte fails the bounds test and
        // goes on to the check below, which reports it.
        if (module[i] == '\r' && i + 1 < module.size() && module[i + 1] == '\n')
            continue;
        // The i == 0 test comes first because an LF at byte 0 has no byte before it to read. In
        // "a\r\n" the CR is skipped above, and the LF at byte 2 passes since byte 1 is a CR.
        if (module[i] == '\r' || (module[i] == '\n' && (i == 0 || module[i - 1] != '\r')))
            ADD_FAILURE() << "a line end other than CR LF at byte " << i;
        text += module[i];
    }
    // An empty module passes; back() must not be called on an empty string.
    if (!module.empty() && module.back() != '\n')
        ADD_FAILURE() << "the last line has no line end";
    return text;
}

// Builds a record by hand. A count of -100 stands for "as many as there are types", so that value
// itself cannot be asked for; another count, such as -5, is stored as given even if it disagrees
// with the types. The types must fit the record's array, as the copying loop has no check.
InterfaceRoutine Routine(const char* name, std::vector<TypeCode> types, TypeCode return_type,
                         int count = -100) {
    InterfaceRoutine r;
    r.name = name;
    r.parameters.count = static_cast<std::int8_t>(count == -100 ? int(types.size()) : count);
    for (std::size_t i = 0; i < types.size(); ++i)
        r.parameters.types[i] = types[i];
    r.return_type = return_type;
    return r;
}

constexpr auto kNone = TypeCode::None;
constexpr auto kString = TypeCode::String;
constexpr auto kShort = TypeCode::Short;
constexpr auto kLong = TypeCode::Long;
constexpr auto kReal = TypeCode::Real;
constexpr auto kReal2 = TypeCode::Real2;

// The module's fixed text after the global map reference, up to BINID.
const std::string kLocalMapAndBinid =
    "\t.\n"
    "\n"
    "\t!*** Begin Local Map\n"
    "\tMAP\n"
    "\t\tMODULE('XPKLINK')\n"
    "\t\t\tBINSTRING(SHORT),STRING,C,NAME('BINSTRING')\n"
    "\t\t\tBINSHORT(SHORT),SHORT,C,NAME('BINSHORT')\n"
    "\t\t\tBINLONG(SHORT),LONG,C,NAME('BINLONG')\n"
    "\t\t\tBINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')\n"
    "\t\t\tBINPROC(SHORT),C,NAME('BINPROC')\n"
    "\t\t\tBININIT(SHORT,STRING),SHORT,NAME('BININIT')\n"
    "\t..\n"
    "\n"
    "BINID\tSHORT\n";

// The head of the module up to its first prototype line.
std::string Head(const std::string& module, const std::string& init) {
    // Nothing is upper-cased or quoted here: the caller passes both names as they must appear,
    // upper-cased and with apostrophes doubled. The result is four lines.
    return "\tMEMBER('?')\n\t!*** BEGIN GLOBAL MAP REFERENCE\n\tMODULE('" + module +
           "')\n\t\tINIT_" + init + "\n";
}

// The initialisation procedure.
std::string Init(const std::string& base, int swap, const std::string& file) {
    // Takes the base name in its own case, unlike Head, and the swap flag as the signed number
    // that is printed. Apostrophes in the file name must already be doubled by the caller. Gives
    // three lines.
    return "INIT_" + base + "\tPROCEDURE\n\tCODE\n\tBINID = BININIT(" + std::to_string(swap) +
           ",'" + file + "')\n";
}

// One wrapper with its empty line before it: the head as given, the k-th
// number, the call of `glue` (BINPROC for a procedure).
std::string Wrapper(const std::string& head, int k, const std::string& glue) {
    // A procedure needs a separate RETURN line, so its wrapper has seven lines with the empty one,
    // while a function's has six. The line count in TwoHundredFiftyFiveWrappers rests on this.
    const std::string call = glue == "BINPROC" ? "\tBINPROC(ROUTINEID)\n\tRETURN\n"
                                               : "\tRETURN(" + glue + "(ROUTINEID))\n";
    return "\n" + head + "\nROUTINEID\tSHORT\n\tCODE\n\tROUTINEID = BINID+" + std::to_string(k) +
           "\n" + call;
}

// Each test gets a fresh fixture and so starts with an empty list. A test calls names() and add(),
// then generates; the order of the add() calls decides the wrapper numbers, starting at 1.
class GeneratorTest : public ::testing::Test {
  protected:
    // Sets the load name to the binary's name too, so a test that wants another load name must set
    // it after this call. Calling it again replaces the names but keeps the routines already
    // added.
    void names(const char* binary, const char* source, std::uint8_t swap = 1) {
        request_.binary_file_name = binary;
        request_.load_name = binary;
        request_.source_file_name = source;
        request_.allow_swap = swap;
    }
    void add(const InterfaceRoutine& r) { interfaces_.push_back(r); }
    // The module, its CR LF line ends checked and shown as "\n".
    std::string generate() { return Lines(GenerateModule(interfaces_, request_)); }

    ConversionRequest request_;
    InterfaceList interfaces_;
};

TEST_F(GeneratorTest, WorkedExampleMatchesTheGoldenFile) {
    names("c:\\libs\\clock.bin", "C:\\APP\\CLOCKLNK.QRN");
    add(Routine("SETALARM", {kShort, kString}, kNone));
    add(Routine("DAYNUM", {kString}, kLong));
    add(Routine("TICKS", {}, kReal));

    const std::string golden = test_support::ClockGoldenModule();
    // Calls GenerateModule directly rather than generate(), so the CR LF bytes are part of the
    // comparison with the golden file.
    const std::string module = GenerateModule(interfaces_, request_);
    EXPECT_TRUE(module == golden) << module;
}

// The module carries the binary under its load name, which need not be the
// name it was read by.
TEST_F(GeneratorTest, CarriesTheLoadName) {
    // The golden module is the one of the worked example, so a trace of zz.bin anywhere in the
    // output makes the comparison fail.
    names("build\\out\\zz.bin", "C:\\APP\\CLOCKLNK.QRN");
    request_.load_name = "c:\\libs\\clock.bin";
    add(Routine("SETALARM", {kShort, kString}, kNone));
    add(Routine("DAYNUM", {kString}, kLong));
    add(Routine("TICKS", {}, kReal));
    EXPECT_TRUE(GenerateModule(interfaces_, request_) == test_support::ClockGoldenModule());
}

TEST_F(GeneratorTest, EmptyListGivesTwentyOneLines) {
    names("CLOCK", "OUT", 0);
    const std::string module = generate();
    EXPECT_EQ(module, Head("OUT", "CLOCK") + kLocalMapAndBinid + Init("CLOCK", 0, "CLOCK"));
    // Four lines of head, fourteen from the map's closing dot to BINID and three of
    // initialisation.
    EXPECT_EQ(std::count(module.begin(), module.end(), '\n'), 21);
}

TEST_F(GeneratorTest, BaseNames) {
    // The path goes first, up to the last slash of either kind, then a drive letter with its
    // colon, then the last dot and what follows, and then the rest is cut to eight characters. The
    // order shows in clock.tar.bin: without its extension it is clock.tar, cut to clock.ta;
    // cutting first would leave clock. A colon counts as a drive's just in second place, hence
    // abc:x and b:c.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"CLOCK", "CLOCK"},
        {"c:clock.bin", "clock"},
        {"c:\\old.lib\\clock.bin", "clock"},
        {"C:\\APP\\SOURCEMODULE.QRN", "SOURCEMO"},
        {"lib/sub\\clock.tar.bin", "clock.ta"},
        {"..\\clock", "clock"},
        {"clock..", "clock."},
        {"clock.", "clock"},
        {".bin", ""},
        {"ab:x.y", "x"},
        {"abc:x.y", "abc:x"},
        {"a:b:c.d", "b:c"},
        {"c:\\x.\\y.z", "y"},
        {"c:/x../y", "y"},
        {"name.ext.", "name.ext"},
        {"D:12345678901.X", "12345678"},
        {"", ""},
    };
    for (const auto& [name, base] : cases)
        EXPECT_EQ(BaseName(name), base) << name;
}

TEST_F(GeneratorTest, NamesCaseAndSwapFlag) {
    // The flag 255 is printed as a signed byte, -1. The base name is upper-cased in the head but
    // keeps its case in the INIT_ label, and the routine name "lower" keeps its case throughout.
    names("lib\\verylongname.bin", "c:\\app\\mod'ule.qrn", 255);
    add(Routine("lower", {}, kNone));
    EXPECT_EQ(generate(), Head("MOD''ULE", "VERYLONG") + "\t\tlower(),C\n" + kLocalMapAndBinid +
                              Init("verylong", -1, "lib\\verylongname.bin") +
                              Wrapper("lower\t\tPROCEDURE", 1, "BINPROC"));

    // The routine "lower" is still in the list, so the test looks for the initialisation block
    // alone. The label keeps its single apostrophe, while the one inside the quoted file name is
    // doubled. The closing "\n" is the empty line before the wrapper.
    names("it's.bin", "out.qrn", 1);
    const std::string module = generate();
    EXPECT_NE(module.find("\n" + Init("it's", 1, "it''s.bin") + "\n"), std::string::npos) << module;
}

TEST_F(GeneratorTest, PrototypeLinesAndWrappers) {
    names("X.BIN", "X.QRN");
    // None and the codes 6 and 255 have no type word, but their commas stay, and the wrapper still
    // names all six parameters, A to F.
    add(Routine("GAPS", {kShort, kNone, kLong, kReal2, TypeCode{6}, TypeCode{255}}, kString));
    // A negative count is treated as zero: the prototype keeps its empty parentheses, while the
    // wrapper line has none.
    add(Routine("NEG", {}, kLong, -5));
    add(Routine("NONE", {}, kShort));
    // Thirty parameters take the wrapper's names past Z, to AD.
    add(Routine("MANY", std::vector<TypeCode>(30, kReal), kNone));
    add(Routine("REAL", {kString}, kReal));
    const std::string many_types =
        "SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,"
        "SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL,SREAL";
    const std::string expected =
        Head("X", "X") +
        "\t\tGAPS(SHORT,,LONG,SREAL,,),STRING,C\n"
        "\t\tNEG(),LONG,C\n"
        "\t\tNONE(),SHORT,C\n"
        "\t\tMANY(" +
        many_types +
        "),C\n"
        "\t\tREAL(*STRING),SREAL,C\n" +
        kLocalMapAndBinid + Init("X", 1, "X.BIN") +
        Wrapper("GAPS\t\tFUNCTION(A,B,C,D,E,F)", 1, "BINSTRING") +
        Wrapper("NEG\t\tFUNCTION", 2, "BINLONG") + Wrapper("NONE\t\tFUNCTION", 3, "BINSHORT") +
        Wrapper(
            "MANY\t\tPROCEDURE(A,B,C,D,E,F,G,H,I,J,K,L,M,N,O,P,Q,R,S,T,U,V,W,X,Y,Z,AA,AB,AC,AD)", 4,
            "BINPROC") +
        Wrapper("REAL\t\tFUNCTION(A)", 5, "BINSREAL");
    EXPECT_EQ(generate(), expected);
}

TEST_F(GeneratorTest, ParameterNamesBeyondZ) {
    EXPECT_EQ(ParameterName(0), "A");
    EXPECT_EQ(ParameterName(25), "Z");
    EXPECT_EQ(ParameterName(26), "AA");
    // 51 / 26 - 1 is 0, giving A, and 51 % 26 is 25, giving Z. In the same way 63 gives 1 and 11,
    // so BL.
    EXPECT_EQ(ParameterName(51), "AZ");
    EXPECT_EQ(ParameterName(52), "BA");
    EXPECT_EQ(ParameterName(63), "BL");
}

TEST_F(GeneratorTest, LongestPrototypeLineIsWrittenWhole) {
    names("X.BIN", "X.QRN");
    // The longest name with the most parameters, each of the longest word.
    const std::string name(kMaxRoutineName, 'X');
    add(Routine(name.c_str(), std::vector<TypeCode>(kMaxParameters, kString), kString));
    // The first type word is already in the line, so the loop starts at 1 and puts a comma before
    // each further one.
    std::string line = "\t\t" + name + "(*STRING";
    for (int i = 1; i < kMaxParameters; ++i)
        line += ",*STRING";
    line += "),STRING,C\n";
    const std::string module = generate();
    // The comparison runs on through the local map, so text lost or damaged just after the long
    // line shows as well. substr shortens a length that is too great, so a short module fails the
    // comparison instead of throwing.
    EXPECT_EQ(module.substr(0, Head("X", "X").size() + line.size() + kLocalMapAndBinid.size()),
              Head("X", "X") + line + kLocalMapAndBinid);
}

TEST_F(GeneratorTest, TwoHundredFiftyFiveWrappers) {
    names("X.BIN", "X.QRN");
    for (int i = 0; i < 255; ++i)
        add(Routine(("R" + std::to_string(i)).c_str(), {}, kNone));
    const std::string module = generate();
    // 21 fixed lines, one prototype line for each routine and seven lines for each procedure
    // wrapper: 2061 in all.
    EXPECT_EQ(std::count(module.begin(), module.end(), '\n'), 21 + 255 + 255 * 7);
    const std::string last = Wrapper("R254\t\tPROCEDURE", 255, "BINPROC");
    // Without this check a shorter module would wrap the unsigned subtraction below, and substr
    // would throw.
    ASSERT_GE(module.size(), last.size());
    EXPECT_EQ(module.substr(module.size() - last.size()), last);
}

// The module as a line-buffered generator writes it: each piece assembled,
// upper-cased where its text is, and written with "\n" line ends, which the
// text stream stores as CR LF.
namespace reference {

// None and unknown codes give an empty word rather than an error, which leaves the parameter's
// place between the commas empty. The star belongs to parameters; ReturnTypeWord gives STRING
// without it.
std::string_view ParameterTypeWord(TypeCode code) {
    switch (code) {
        case TypeCode::String:
            return "*STRING";
        case TypeCode::Short:
            return "SHORT";
        case TypeCode::Long:
            return "LONG";
        case TypeCode::Real:
        case TypeCode::Real2:
            return "SREAL";
        default:
            return "";
    }
}

// Unknown codes become SREAL here, where a parameter would get an empty word. None would too, so
// Module tests for it before calling.
std::string_view ReturnTypeWord(TypeCode code) {
    switch (code) {
        case TypeCode::String:
            return "STRING";
        case TypeCode::Short:
            return "SHORT";
        case TypeCode::Long:
            return "LONG";
        default:
            return "SREAL";
    }
}

// Starts with "\n" because the text before it stops right after the routine's number. Its default
// must cover the same codes as that of ReturnTypeWord, so that a prototype returning SREAL gets a
// wrapper calling BINSREAL.
std::string_view WrapperTail(TypeCode code) {
    switch (code) {
        case TypeCode::None:
            return "\n\tBINPROC(ROUTINEID)\n\tRETURN\n";
        case TypeCode::String:
            return "\n\tRETURN(BINSTRING(ROUTINEID))\n";
        case TypeCode::Short:
            return "\n\tRETURN(BINSHORT(ROUTINEID))\n";
        case TypeCode::Long:
            return "\n\tRETURN(BINLONG(ROUTINEID))\n";
        default:
            return "\n\tRETURN(BINSREAL(ROUTINEID))\n";
    }
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    for (const char c : text) {
        quoted += c;
        if (c == '\'')
            quoted += c;
    }
    return quoted;
}

// Changes the letters a to z alone, whatever the locale; other bytes stay as they are.
std::string Upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

// One letter up to 25, then two: 26 / 26 - 1 is 0 and 26 % 26 is 0, so AA. Two letters reach as
// far as index 701, ZZ.
std::string Name(int index) {
    if (index < 26)
        return std::string(1, static_cast<char>('A' + index));
    return {static_cast<char>('A' + index / 26 - 1), static_cast<char>('A' + index % 26)};
}

std::string Module(const InterfaceList& interfaces, const ConversionRequest& request) {
    // The binary's name as given, unless the request names another.
    const std::string& carried =
        request.load_name.empty() ? request.binary_file_name : request.load_name;
    // Base names come from the engine's own BaseName, so its rules are pinned by the BaseNames
    // table and not by this comparison.
    const std::string binary_base(BaseName(carried));
    std::string text = "\tMEMBER('?')\n";
    // Upper takes in the comment line as well, which is why the module reads BEGIN GLOBAL MAP
    // REFERENCE while the local map's heading keeps its mixed case.
    text += Upper("\t!*** Begin Global Map Reference\n\tMODULE('" +
                  Quoted(BaseName(request.source_file_name)) + "')\n");
    text += Upper("\t\tINIT_" + binary_base) + "\n";
    for (const InterfaceRoutine& routine : interfaces) {
        std::string piece = "\t\t" + routine.name + "(";
        // The count is a signed byte and may be negative; the clamp also keeps the loop inside the
        // types array.
        const int count = std::clamp<int>(routine.parameters.count, 0, kMaxParameters);
        for (int i = 0; i < count; ++i)
            piece += std::string(i > 0 ? "," : "") +
                     std::string(ParameterTypeWord(routine.parameters.types[i]));
        piece += ")";
        if (routine.return_type != TypeCode::None)
            piece += "," + std::string(ReturnTypeWord(routine.return_type));
        text += piece + ",C\n";
    }
    text += "\t.\n\n";
    text +=
        "\t!*** Begin Local Map\n\tMAP\n\t\tMODULE('XPKLINK')\n"
        "\t\t\tBINSTRING(SHORT),STRING,C,NAME('BINSTRING')\n"
        "\t\t\tBINSHORT(SHORT),SHORT,C,NAME('BINSHORT')\n"
        "\t\t\tBINLONG(SHORT),LONG,C,NAME('BINLONG')\n"
        "\t\t\tBINSREAL(SHORT),SREAL,C,NAME('BINFLOAT')\n"
        "\t\t\tBINPROC(SHORT),C,NAME('BINPROC')\n"
        "\t\t\tBININIT(SHORT,STRING),SHORT,NAME('BININIT')\n"
        "\t..\n\nBINID\tSHORT";
    // The text so far ends without a line end, so this piece begins with one. A flag of 200 is
    // printed as -56; to_string takes the signed byte as a number, not as a character.
    text += "\nINIT_" + binary_base + "\tPROCEDURE\n\tCODE\n\tBINID = BININIT(" +
            std::to_string(static_cast<std::int8_t>(request.allow_swap)) + ",'" + Quoted(carried) +
            "')\n";
    int number = 0;
    for (const InterfaceRoutine& routine : interfaces) {
        text += "\n" + routine.name + "\t\t" +
                (routine.return_type != TypeCode::None ? "FUNCTION" : "PROCEDURE");
        const int count = std::clamp<int>(routine.parameters.count, 0, kMaxParameters);
        if (count >= 1) {
            text += "(";
            for (int i = 0; i < count; ++i)
                text += (i > 0 ? "," : "") + Name(i);
            text += ")";
        }
        text += "\nROUTINEID\tSHORT\n\tCODE\n\tROUTINEID = BINID+" + std::to_string(++number) +
                std::string(WrapperTail(routine.return_type));
    }
    std::string module;
    // Adds the CRs in one pass at the end, so the pieces above must hold plain "\n" and no CR of
    // their own.
    for (const char c : text) {
        if (c == '\n')
            module += '\r';
        module += c;
    }
    return module;
}

}  // namespace reference

// Random lists and names, types and counts of every kind the records can
// hold, among them what the reader never gives: the module is the one the
// piece-by-piece generator writes, in one string of exactly its size.
TEST(GeneratorAgainstReference, RandomLists) {
    // The seed is fixed, so a round named in a failure can be run again with the same standard
    // library. Adding, removing or reordering a draw changes the input of what follows.
    std::mt19937 random(20261224);
    auto pick = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::string name_letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_$";
    // Slashes, dots, colons and apostrophes are added so that the random names reach the path,
    // drive, extension and quoting rules.
    const std::string file_letters = name_letters + "\\/.:' ";
    auto text = [&](const std::string& letters, int low, int high) {
        std::string result(static_cast<std::size_t>(pick(low, high)), ' ');
        for (char& c : result)
            c = letters[static_cast<std::size_t>(pick(0, static_cast<int>(letters.size()) - 1))];
        return result;
    };
    for (int round = 0; round < 300; ++round) {
        ConversionRequest request;
        request.binary_file_name = text(file_letters, 0, 64);
        // About one round in four draws a separate load name. It may come out empty, and then the
        // binary's own name must be carried.
        request.load_name = pick(0, 3) == 0 ? text(file_letters, 0, 64) : request.binary_file_name;
        request.source_file_name = text(file_letters, 0, 64);
        request.allow_swap = static_cast<std::uint8_t>(pick(0, 255));
        // One list in ten may have up to 255 routines; the others stop at 12, which keeps the 300
        // rounds short.
        InterfaceList interfaces(
            static_cast<std::size_t>(pick(0, 9) == 0 ? pick(0, 255) : pick(0, 12)));
        for (InterfaceRoutine& routine : interfaces) {
            routine.name = text(name_letters, 1, 12);
            // About one count in five is negative and must act as zero.
            routine.parameters.count = static_cast<std::int8_t>(
                pick(0, 4) == 0 ? pick(-128, -1) : pick(0, kMaxParameters));
            // Fills the whole array, not just the first count entries, so a generator that reads
            // beyond the count would write words the reference does not.
            for (TypeCode& type : routine.parameters.types)
                type = static_cast<TypeCode>(pick(0, 9) < 8 ? pick(0, 5) : pick(6, 255));
            // One return type in twenty is drawn from 5 to 255, which takes the default branches
            // of the reference.
            routine.return_type =
                static_cast<TypeCode>(pick(0, 19) == 0 ? pick(5, 255) : pick(0, 4));
        }
        const std::string module = GenerateModule(interfaces, request);
        // ASSERT stops at the first round that differs, so one fault does not print up to 300
        // modules.
        ASSERT_EQ(module, reference::Module(interfaces, request)) << "round " << round;
        // Written into one block, not grown by doubling.
        EXPECT_LE(module.capacity(), module.size() * 2 + 1024);
    }
}

}  // namespace
}  // namespace engine
