// SPDX-License-Identifier: MIT
// The texts as the user reads them: every message with its names in their
// places, the progress lines, and the bound of 511 characters.

#include "engine/messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/failure.hpp"

namespace engine {
namespace {

// Each row builds a Failure from a message and up to two names, and text() must put the names in
// the order the sentence needs. That order differs between messages: DoesNotDeclareFunction takes
// the file first and the routine second, while InvalidSyntax and InvalidReturnType take the
// routine first. An empty name is put in as nothing, so the spaces on both sides of it stay.
TEST(Messages, EveryMessageWithItsNames) {
    struct Case {
        Failure failure;
        const char* text;
    };
    const std::vector<Case> cases{
        {{Message::CouldNotOpenForReading, "A.BIN"}, "Could Not Open A.BIN For Reading"},
        {{Message::CouldNotOpenForReading, ""}, "Could Not Open  For Reading"},
        {{Message::CouldNotOpenForWriting, "M.QRN"}, "Could Not Open M.QRN For Writing"},
        {{Message::IsOneOfTheInputFiles, "A.BIN"}, "A.BIN Is One Of The Input Files"},
        {{Message::CouldNotWrite, "M.QRN"}, "Could Not Write M.QRN"},
        {{Message::InvalidBinaryFileName, "A!.BIN"}, "XPK Binary File Name:(A!.BIN) Is Not Valid"},
        {{Message::CouldNotReadBinary, "A.BIN"}, "Could Not Read A.BIN"},
        {{Message::InvalidSignature, "A.BIN"}, "Invalid XPK Signature: A.BIN is not a XPK"},
        {{Message::CouldNotReadRoutineDescriptor, "A.BIN"},
         "Could Not Read Routine Descriptor in A.BIN"},
        {{Message::TooManyParameters, "GETDATE"},
         "Too Many Parameter In Procedure Definition GETDATE"},
        {{Message::CouldNotReadParameterDescriptor, "A.BIN"},
         "Could Not Read Parameter Descriptor in A.BIN"},
        {{Message::InvalidRoutineName, "A.BIN"}, "Invalid Routine Name In A.BIN"},
        {{Message::CouldNotReadPrototype, "P.CPY"}, "Could not read P.CPY"},
        {{Message::DoesNotDeclareFunction, "P.CPY", "Ticks"},
         "P.CPY Does Not Declare Function Ticks"},
        {{Message::InvalidSyntax, "Ticks", "P.CPY"}, "Function Ticks Has Invalid Syntax In P.CPY"},
        {{Message::InvalidReturnType, "Ticks", "P.CPY"},
         "Function Ticks Has Invalid Return Type In P.CPY"},
        {{Message::InsufficientMemory}, "Insufficient Memory"},
        {{Message::AlreadyExists, "M.QRN"}, "M.QRN Already Exists Select Continue To Rewrite It."},
        {{Message::InvalidModuleName, "M?.QRN"},
         "Interface Source Module Name:(M?.QRN) Is Not Valid"},
        {{Message::ModuleIsOutOfDate, "M.QRN"}, "M.QRN is out of date"},
        {{Message::ModuleDoesNotExist, "M.QRN"}, "M.QRN does not exist"},
        // A name is put in as it is, "%s" in it included.
        {{Message::CouldNotWrite, "100%s.QRN"}, "Could Not Write 100%s.QRN"},
    };
    for (const Case& c : cases) {
        const MessageText text = c.failure.text();
        EXPECT_EQ(text.view(), c.text);
        // The view ends before the terminator, so comparing it cannot show whether a NUL follows;
        // this looks at the character right behind the text.
        EXPECT_EQ(text.data()[text.size()], '\0');
    }
}

TEST(Messages, ProgressLines) {
    EXPECT_EQ(RoutineCountLine(255).view(), "Number Of Routines     : 255");
    EXPECT_EQ(ProcedureNameLine("GETDATE").view(), "Procedure Name         : GETDATE");
    // A parameter count is printed with its sign, so a negative one from a binary shows up as it
    // is.
    EXPECT_EQ(ParameterCountLine(-128).view(), "Number Parameters      : -128");
    // Bytes 0, 1 and 2 have words of their own; 3, 4 and 255 check that higher values share the
    // word SREAL up to the end of the byte's range.
    const std::vector<std::pair<int, const char*>> types{
        {0, "STRING"}, {1, "SHORT"}, {2, "LONG"}, {3, "SREAL"}, {4, "SREAL"}, {255, "SREAL"}};
    for (const auto& [byte, word] : types) {
        EXPECT_EQ(ParameterTypeLine(static_cast<std::uint8_t>(byte)).view(),
                  std::string("Parameter Type         : ") + word);
    }
}

// What does not fit the 512-byte buffer is cut, and the text still ends with
// a NUL.
TEST(Messages, CutToTheBuffer) {
    // Whole, the message has 400 + 27 + 400 = 827 characters. The cut at 511 thus falls inside the
    // second name, of which 511 - 427 = 84 characters remain.
    const std::string file(400, 'p');
    const std::string name(400, 'n');
    const MessageText text = FormatMessage(Message::DoesNotDeclareFunction, file, name);
    // Fatal on failure, because the check of index 511 below counts on the text filling the buffer
    // up to its last byte.
    ASSERT_EQ(text.size(), 511u);
    EXPECT_EQ(text.view(), (file + " Does Not Declare Function " + name).substr(0, 511));
    EXPECT_EQ(text.data()[511], '\0');
    // The progress lines keep the same bound: the 25 characters of the label and 800 of the name
    // are cut to 511.
    EXPECT_EQ(ProcedureNameLine(name + name).size(), 511u);
    // Whole where a host path may be long.
    EXPECT_EQ(FormatWholeMessage(Message::DoesNotDeclareFunction, file, name),
              file + " Does Not Declare Function " + name);
}

}  // namespace
}  // namespace engine
