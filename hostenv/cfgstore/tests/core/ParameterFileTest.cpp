// Whole parameter files: sections, lookup, and unreadable lines that hide nothing else.
#include "hostenv/cfgstore/core/ParameterFile.h"

#include <gtest/gtest.h>

namespace cfgstore {
namespace {

// Checks that key/set/number holds text (and the integer, when given).
void ExpectParameter(const ParameterTable& table, const char* key, std::int32_t set, std::int32_t number,
                     const std::string& text, const std::int32_t* value = nullptr)
{
    // Names the parameter in a failure message, since the reported line lies in this helper and
    // not in the calling test.
    SCOPED_TRACE(::testing::Message() << key << " " << set << " " << number);
    const ParameterValue* found = table.Find(key, set, number);
    // A failure leaves this helper only and the calling test goes on; without the stop the next
    // lines would dereference null.
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Text, text);
    // A null value pointer does not skip the check: it demands that the parameter has no integer,
    // as the "1B 40" call below relies on.
    EXPECT_EQ(found->HasInt, value != nullptr);
    if (value != nullptr) {
        EXPECT_EQ(found->Int, *value);
    }
}

// Joins line number and reason into one text per fault, so a single comparison covers the order
// and the count too, and a missing or extra fault fails the test.
std::vector<std::string> FaultLines(const ParsedFile& file)
{
    std::vector<std::string> lines;
    for (const LineFault& f : file.Faults)
        lines.push_back(std::to_string(f.Line) + ": " + f.Reason);
    return lines;
}

// Number 0 is given in three sections with three different values, so a lookup that ignored the
// key or the set would answer the wrong one.
TEST(ParameterFile, SectionsKeysAndSets)
{
    const ParsedFile file = ParseParameterFile(
        "# parameters of two printers\n"
        "[sp298.dll 0]\n"
        "port = SERIAL.DLL 0x3F8\n"
        "0 = 9600\n"
        "1 = \"1B 40\"\n"
        "\n"
        "[sp298.dll 1]\n"
        "0 = 19200\n"
        "[copy.dll 0]\n"
        "0 = 4800\n");
    EXPECT_TRUE(file.Faults.empty());
    const std::int32_t port = 0x3F8, b9600 = 9600, b19200 = 19200, b4800 = 4800;
    // The binding is stored under number -1, with the library name as text and the port word as
    // integer.
    ExpectParameter(file.Parameters, "sp298.dll", 0, -1, "SERIAL.DLL", &port);
    ExpectParameter(file.Parameters, "sp298.dll", 0, 0, "9600", &b9600);
    ExpectParameter(file.Parameters, "sp298.dll", 0, 1, "1B 40");
    ExpectParameter(file.Parameters, "sp298.dll", 1, 0, "19200", &b19200);
    ExpectParameter(file.Parameters, "copy.dll", 0, 0, "4800", &b4800);
    // The key in any letter case.
    ExpectParameter(file.Parameters, "SP298.DLL", 0, 0, "9600", &b9600);
    ExpectParameter(file.Parameters, "Sp298.Dll", 1, 0, "19200", &b19200);
    // Absent: another number, set or key.
    EXPECT_EQ(file.Parameters.Find("sp298.dll", 0, 2), nullptr);
    EXPECT_EQ(file.Parameters.Find("sp298.dll", 2, 0), nullptr);
    // The key has to match the whole file name; leaving out the extension finds nothing.
    EXPECT_EQ(file.Parameters.Find("sp298", 0, 0), nullptr);
    // A port binding belongs to its own section: sp298.dll set 0 has one, copy.dll does not
    // inherit it.
    EXPECT_EQ(file.Parameters.Find("copy.dll", 0, -1), nullptr);
    EXPECT_EQ(file.Parameters.Find("", 0, 0), nullptr);
}

// The last text is a UTF-8 byte order mark alone, which must count neither as a parameter nor as
// an unreadable character.
TEST(ParameterFile, EmptyFileHoldsNothing)
{
    for (const char* text : {"", "\n\n", "# only comments\n; and more\n", "\xEF\xBB\xBF"}) {
        const ParsedFile file = ParseParameterFile(text);
        EXPECT_TRUE(file.Parameters.Empty());
        EXPECT_TRUE(file.Faults.empty());
    }
}

// A faulty line stores nothing and leaves the current section as it was, so reading goes on with
// the next line. The numbers beside the rows are the line numbers that the faults below must
// carry.
TEST(ParameterFile, UnreadableLinesAreSkippedAndNamed)
{
    const ParsedFile file = ParseParameterFile(
        "0 = 1\n"                       // 1: before any section
        "[sp298.dll 0]\n"               // 2
        "0 = 9600\n"                    // 3
        "baud = 9600\n"                 // 4
        "1 = \"open\n"                  // 5
        "2 = ok\n"                      // 6
        "0 = 4800\n"                    // 7: given again
        "[broken\n"                     // 8
        "3 = still sp298.dll 0\n"       // 9: the broken header changed nothing
        "\x01\x02\xFF\xFE garbage\n"    // 10
        "port = SERIAL.DLL\n"           // 11
        "port = SERIAL.DLL 1\n"         // 12: the first readable binding
        "port = OTHER.DLL 2\n");        // 13: given again
    EXPECT_EQ(FaultLines(file), (std::vector<std::string>{
                                    "1: entry before the first section header",
                                    "4: parameter number or 'port' expected before '='",
                                    "5: closing quote missing",
                                    "7: parameter 0 given again (first in line 3)",
                                    "8: ']' missing in section header",
                                    "10: unreadable character 0x01",
                                    "11: port word missing after the library name",
                                    "13: port binding given again (first in line 12)",
                                }));
    const std::int32_t b9600 = 9600, one = 1;
    ExpectParameter(file.Parameters, "sp298.dll", 0, 0, "9600", &b9600);
    ExpectParameter(file.Parameters, "sp298.dll", 0, 2, "ok");
    ExpectParameter(file.Parameters, "sp298.dll", 0, 3, "still sp298.dll 0");
    ExpectParameter(file.Parameters, "sp298.dll", 0, -1, "SERIAL.DLL", &one);
    EXPECT_EQ(file.Parameters.Find("sp298.dll", 0, 1), nullptr);
}

TEST(ParameterFile, SectionGivenTwiceAddsToTheFirst)
{
    const ParsedFile file = ParseParameterFile("[a.dll 0]\n0 = 1\n[b.dll 0]\n0 = 2\n[A.DLL 0]\n1 = 3\n0 = 4\n");
    EXPECT_EQ(FaultLines(file), std::vector<std::string>{"7: parameter 0 given again (first in line 2)"});
    const std::int32_t one = 1, three = 3;
    ExpectParameter(file.Parameters, "a.dll", 0, 0, "1", &one);
    ExpectParameter(file.Parameters, "a.dll", 0, 1, "3", &three);
}

// The texts cover CR LF without a final break, a byte order mark before the first header, and
// mixed line endings. A carriage return left in the line would make the text "5\r" and fail the
// comparison.
TEST(ParameterFile, LineEndingsAndByteOrderMark)
{
    const std::int32_t five = 5, six = 6;
    for (const char* text : {"[a.dll 0]\r\n0 = 5\r\n1 = 6", "\xEF\xBB\xBF[a.dll 0]\n0 = 5\n1 = 6\n",
                             "[a.dll 0]\n0 = 5\r\n1 = 6\r\n"}) {
        const ParsedFile file = ParseParameterFile(text);
        EXPECT_TRUE(file.Faults.empty());
        ExpectParameter(file.Parameters, "a.dll", 0, 0, "5", &five);
        ExpectParameter(file.Parameters, "a.dll", 0, 1, "6", &six);
    }
}

// Overlong lines and binary data are counted as lines too, so later line numbers stay right.
TEST(ParameterFile, OverlongAndBinaryLinesKeepLineNumbers)
{
    std::string text = "[a.dll 0]\n";
    // With "0 = " in front the line has 5004 characters, above the limit of 4096.
    text += "0 = " + std::string(5000, 'x') + "\n";
    // The length is given because the string would otherwise end at the first zero byte: four
    // characters and three zeros make 7.
    text += std::string("1 = \0\0\0", 7) + "\n";
    text += "2 = fine\n";
    text += "3 = \"x\n";
    const ParsedFile file = ParseParameterFile(text);
    EXPECT_EQ(FaultLines(file), (std::vector<std::string>{"2: line longer than 4096 characters",
                                                          "3: unreadable character 0x00",
                                                          "5: closing quote missing"}));
    ExpectParameter(file.Parameters, "a.dll", 0, 2, "fine");
}

}  // namespace
}  // namespace cfgstore
