// slipctl check: each kind of mistake with its line, what the driver makes of a section, and a
// clean file.  The files are read by the stand-in parameter library's parser and the SP-298
// model's setting rules, so the expectations are the driver's own answers.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostenv/common/TextCase.h"
#include "tools/slipctl/HexTextReading.h"
#include "tools/slipctl/NearestName.h"
#include "tools/slipctl/ParameterCheck.h"

using slipctl::CheckParameterFile;

namespace {

// Checks parameter files held in strings against a made-up system, so that no test depends on the
// drivers or COM ports of the machine it runs on. Context supplies that system as callbacks for
// driver files, port libraries and serial ports, and CheckParameterFile answers with findings,
// section descriptions and net port bindings. Findings turns the findings into text, mainly to
// explain a failed expectation. The last two tests need no context: they try the hexadecimal text
// reader and the search for a near name on their own.
slipctl::CheckContext Context()
{
    slipctl::CheckContext context;
    context.DriverName = "sp298.dll";
    // The file system's names do not tell letter case apart.
    context.DriverFileExists = [](const std::string& name) {
        return std::set<std::string>{"sp298.dll", "sp298b.dll"}.count(hostenv::LowerCase(name)) != 0;
    };
    context.PortLibraryExists = [](const std::string& name) {
        return std::set<std::string>{"SERIAL.DLL", "capture.dll", "NETPORT.DLL"}.count(name) != 0;
    };
    context.PortLibraryPlaces = "looked for beside slipctl.exe";
    // COM1 and COM2 exist; the system cannot say for COM9.
    context.SerialPortExists = [](const std::string& name) -> std::optional<bool> {
        if (name == "COM9")
            return std::nullopt;
        return name == "COM1" || name == "COM2";
    };
    return context;
}

// One "line: text" row for each finding; an empty string when there are none.
std::string Findings(const slipctl::CheckReport& report)
{
    std::string text;
    for (const auto& finding : report.Findings)
        text += std::to_string(finding.Line) + ": " + finding.Text + "\n";
    return text;
}

const char kBinding[] = "[sp298.dll 0]\nport = SERIAL.DLL 0\n";

}  // namespace

TEST(ParameterCheck, EachMistakeWithItsLine)
{
    // Line and Says must both fit the same finding. Count is the exact number of findings in the
    // report, so a mistake that sets off a second, unwanted message fails the row.
    struct Row { const char* Why; std::string File; int Line; const char* Says; std::size_t Count = 1; };
    std::string repeated;
    // 100 times three characters gives 300, over the limit of 255. The row puts them in quotes.
    for (int i = 0; i < 100; ++i)
        repeated += "1B ";
    // Some numbers behind the rows: SERIAL.DLL takes the low byte of the port word plus one, so
    // 0x3F8 has low byte 0xF8 = 248 and means COM249, and 199 means COM200. "96OO" is spelt with
    // two letters O. Three characters in parameter 7 with one replacement in parameter 8 leave the
    // last 2 without one. The UTF-16 text needs its length of 10, as it holds zero bytes.
    const Row rows[] = {
        // from the parameter library's README: 9600 is a speed, not an index
        {"a line speed given in bit/s", std::string(kBinding) + "0 = 9600\n", 3, "3 = 9600"},
        {"a line speed index out of range", std::string(kBinding) + "0 = -1\n", 3, "keeps 4800 bit/s"},
        {"a line speed that is no number", std::string(kBinding) + "0 = 96OO\n", 3,
         "reads it as absent, and the line speed becomes 9600 bit/s"},
        {"a header that stops decoding", std::string(kBinding) + "1 = 1B 4G\n", 3,
         "stops decoding at \"4G\": it becomes 1B, ending in a lone ESC"},
        // 255 characters: 127 values of two digits and one of one
        {"a header longer than the driver keeps", std::string(kBinding) + "1 = " + std::string(255, 'A') + "\n", 3,
         "decodes to 128 bytes: the driver keeps the first 127"},
        {"a text parameter over 255 characters", std::string(kBinding) + "1 = \"" + repeated + "\"\n", 3,
         "is 300 characters long: the driver reads only the first 255"},
        {"a print mode base that is no number", std::string(kBinding) + "2 = one\n", 3, "print mode base becomes 1"},
        {"a print mode base that is no number after line speed 3", std::string(kBinding) + "0 = 3\n2 = one\n", 4,
         "print mode base becomes 1"},
        {"an end-of-form option that is no number after print mode base 1",
         std::string(kBinding) + "2 = 1\n9 = yes\n", 4, "end-of-form option becomes 0"},
        {"a print mode base other than 0 and 1", std::string(kBinding) + "2 = 3\n", 3, "only 1 gives 1"},
        {"an end-of-form option other than 0 and 1", std::string(kBinding) + "9 = 2\n", 3, "end-of-form option becomes 0"},
        {"a parameter the driver does not read", std::string(kBinding) + "10 = 1\n", 3, "no such parameter"},
        {"character set 0 lists of two lengths", std::string(kBinding) + "4 = C0 C1\n5 = 80\n", 4,
         "ignores both lists and keeps the code page"},
        {"character set 0 with one list only", std::string(kBinding) + "5 = 80\n", 3, "decode to 0 and 1 bytes"},
        {"character set 1 without enough replacements", std::string(kBinding) + "7 = C0 C1 C2\n8 = 80\n", 3,
         "the last 2 of the 3 characters of parameter 7"},
        {"a line the parameter library skips", std::string(kBinding) + "prot = SERIAL.DLL 0\n", 3,
         "the parameter library skips this line"},
        // skipped, so the section binds no port either
        {"a port binding without its word", "[sp298.dll 0]\nport = SERIAL.DLL\n", 2, "port word missing", 2},
        {"a section without a port", "[sp298.dll 0]\n0 = 3\n", 1, "binds no port"},
        {"a port driver that is not found", "[sp298.dll 0]\nport = SERAIL.DLL 0\n", 2, "SERAIL.DLL is not found"},
        {"SERIAL.DLL with an I/O address for a port word", "[sp298.dll 0]\nport = SERIAL.DLL 0x3F8\n", 2,
         "0x3F8 means COM249"},
        {"a section no driver file matches", "[sp298.dl 0]\nport = SERIAL.DLL 0\n", 1, "did you mean [sp298.dll 0]?"},
        {"a section of an unrelated name", "[printer.dll 0]\nport = SERIAL.DLL 0\n", 1, "so no driver reads it"},
        {"a set the driver never asks for", "[sp298.dll 256]\nport = SERIAL.DLL 0\n", 1, "only for sets 0 to 255"},
        {"a COM port the system does not have", "[sp298.dll 0]\nport = SERIAL.DLL 199\n", 2,
         "the system has no COM200: SERIAL.DLL cannot open it"},
        {"a value whose comment starts at ' #' now", std::string(kBinding) + "0 = 3 # 9600 bit/s\n", 3,
         "the text from '# 9600 bit/s' on is a comment now"},
        {"a text that held ' #' before", std::string(kBinding) + "1 = 1B 40 #1 ; init\n", 3,
         "the text from '#1' on is a comment now (a blank followed by '#' or ';' starts one; before, only ';' did): "
         "the value is \"1B 40\"; put the whole value in quotes"},
        {"a quoted text followed by '#' was a fault before", std::string(kBinding) + "1 = \"1B 40\" # init\n", 3,
         "the text from '# init' on is a comment now"},
        {"a port word that was no integer before", "[sp298.dll 0]\nport = SERIAL.DLL 0 # COM1\n", 2,
         "the text from '# COM1' on is a comment now"},
        {"a file in UTF-16", std::string("\xFF\xFE[\0s\0]\0\n\0", 10), 1,
         "the file is UTF-16 (little-endian, with a byte order mark): save it as ANSI or UTF-8 (Notepad: File, Save As, "
         "Encoding); the parameter library reads nothing from it"},
    };
    // One context serves all rows; its callbacks keep no state, so the order of the rows does not
    // matter.
    const slipctl::CheckContext context = Context();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        const slipctl::CheckReport report = CheckParameterFile(row.File, context);
        EXPECT_EQ(report.Findings.size(), row.Count) << Findings(report);
        bool found = false;
        // Searches all findings, since a row with Count 2 does not say which of them comes first.
        for (const auto& finding : report.Findings)
            found = found || (finding.Line == row.Line && finding.Text.find(row.Says) != std::string::npos);
        EXPECT_TRUE(found) << "line " << row.Line << ": " << row.Says << "\n" << Findings(report);
    }
}

// Guards against false alarms: a ';' began a comment before too, a '#' inside quotes is text, and
// "a#b" has no blank before its '#'.
TEST(ParameterCheck, QuotedValuesAndCommentsAfterASemicolonReadAsBefore)
{
    const slipctl::CheckReport report = CheckParameterFile(
        "[sp298.dll 0]\nport = SERIAL.DLL 0 ; COM1\n1 = \"1B 40 #1\" ; init\n1 = a#b\n2 = 1;x\n", Context());
    // Only this one message is ruled out. The file gives parameter 1 twice, so the test makes no
    // claim about other findings.
    for (const auto& finding : report.Findings)
        EXPECT_EQ(finding.Text.find("is a comment now"), std::string::npos) << finding.Line << ": " << finding.Text;
}

TEST(ParameterCheck, TheNetPortBindingsAreListedWithTheirPortIndex)
{
    // The low byte of 0x103 is 3, and the high byte must not leak into the index. Section 2 spells
    // the library in small letters and must still be listed, while the SERIAL.DLL section between
    // them must not. Port word 8 names COM9, for which the context has no answer.
    const slipctl::CheckReport report = CheckParameterFile(
        "[sp298.dll 0]\nport = NETPORT.DLL 0x103\n[sp298.dll 1]\nport = SERIAL.DLL 8\n[sp298.dll 2]\n"
        "port = netport.dll 7\n",
        Context());
    // An assertion, not an expectation: the lines below index both entries, so the test has to
    // stop here if one is missing.
    ASSERT_EQ(report.NetBindings.size(), 2u) << Findings(report);
    EXPECT_EQ(report.NetBindings[0].Line, 2);
    EXPECT_EQ(report.NetBindings[0].Index, 3) << "the low byte of the port word";
    EXPECT_EQ(report.NetBindings[1].Line, 6);
    EXPECT_EQ(report.NetBindings[1].Index, 7);
    // Not knowing whether a port exists must not be reported as the port being absent.
    EXPECT_EQ(Findings(report).find("COM9"), std::string::npos) << "the system could not say: " << Findings(report);
}

TEST(ParameterCheck, ACleanFileHasNoFindingsAndEverySectionIsDescribed)
{
    // A byte order mark, comment lines, a blank line and a header in capitals are all accepted.
    // [sp298.dll 0] comes twice: its second part adds parameter 3 to the first and makes no
    // section of its own, so three headers give two sections.
    const std::string file =
        "\xEF\xBB\xBF# two printers\n"
        "[sp298.dll 0]\n"
        "port = SERIAL.DLL 1\n"
        "0 = 4\n"
        "1 = \"1B 40 1B 21 00\"\n"
        "2 = 0\n"
        "9 = 1\n"
        "\n"
        "[SP298B.DLL 3]      ; a renamed copy of the driver\n"
        "port = capture.dll 2\n"
        "4 = C0\n"
        "5 = 80\n"
        "[sp298.dll 0]\n"
        "3 = 1B 74 11\n";
    const slipctl::CheckReport report = CheckParameterFile(file, Context());
    EXPECT_TRUE(report.Findings.empty()) << Findings(report);
    ASSERT_EQ(report.Sections.size(), 2u);
    EXPECT_EQ(report.Sections[0],
              "[sp298.dll 0] (line 2): port SERIAL.DLL 0x1 (COM2), 19200 bit/s, print mode base 0, header 1B 40 1B 21 00, "
              "end-of-form option 1, character set 0 code page 1251 to 866, selected by 1B 74 11, character set 1 unchanged");
    // This section sets only its port and the two lists of character set 0, so the speed, print
    // mode base, header and end-of-form option shown here are the defaults. One byte in each list,
    // C0 and 80, makes one exchanged character.
    EXPECT_EQ(report.Sections[1],
              "[SP298B.DLL 3] (line 9): port capture.dll 0x2, 9600 bit/s, print mode base 1, header 1B 21 01, "
              "end-of-form option 0, character set 0 1 characters exchanged, character set 1 unchanged");
}

TEST(ParameterCheck, AParameterGivenTwiceIsReportedOnceAndTheFirstCounts)
{
    const slipctl::CheckReport report =
        CheckParameterFile(std::string(kBinding) + "0 = 2\n0 = 9600\n", Context());
    ASSERT_EQ(report.Findings.size(), 1u) << Findings(report);
    EXPECT_EQ(report.Findings[0].Line, 4);
    EXPECT_NE(report.Findings[0].Text.find("given again (first in line 3)"), std::string::npos);
    // Index 2, the first value, stands for 4800 bit/s.
    EXPECT_NE(report.Sections[0].find("4800 bit/s"), std::string::npos) << report.Sections[0];
}

TEST(HexTextReading, WholeOrWhereItStops)
{
    // Bytes is a zero-terminated literal, so a row cannot expect a 00 byte. StopAt counts from 0
    // and matters only where Whole is false.
    struct Row { const char* Text; const char* Bytes; bool Whole; std::size_t StopAt; };
    // A stop is placed at the start of the bad value, not at the bad digit: in "1B 4G 40" it is 3,
    // where "4G" begins, and the 40 after it is not read. An odd digit at the end is a value of
    // its own, so "1B4" gives 1B 04. "A$B" yields nothing, not even 0A, and the prefix 0x counts
    // only with a small x.
    const Row rows[] = {
        {"1B 40", "\x1B\x40", true, 0},
        {"0x1B,0x40", "\x1B\x40", true, 0},
        {"$1B$40", "\x1B\x40", true, 0},
        {"1BH 40H", "\x1B\x40", true, 0},
        {"1B4", "\x1B\x04", true, 0},
        {"A", "\x0A", true, 0},
        {"", "", true, 0},
        {" , ", "", true, 0},
        {"1B 4G 40", "\x1B", false, 3},
        {"A$B", "", false, 0},
        {"0X1B", "", false, 0},
        {"1B ZZ", "\x1B", false, 3},
        {"12 3X 45", "\x12", false, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        const slipctl::HexTextReading reading = slipctl::ReadHexText(row.Text);
        EXPECT_EQ(reading.Bytes, row.Bytes);
        EXPECT_EQ(reading.Whole, row.Whole);
        // The 0 in the rows that decode whole is a filler and is not compared.
        if (!row.Whole) {
            EXPECT_EQ(reading.StopAt, row.StopAt);
        }
    }
}

// The result is an index into the list, or -1 when no name is near enough.
TEST(NearestName, OnlyNamesNearEnoughToBeATypo)
{
    const std::vector<std::string> names = {"[sp298.dll 0]", "[sp298.dll 1]", "[printer.dll 0]"};
    EXPECT_EQ(slipctl::NearestName("[sp298.dl 0]", names), 0);
    EXPECT_EQ(slipctl::NearestName("[SP298.DLL 1]", names), 1) << "letter case costs nothing";
    // "[sp298.dll 2]" is one changed digit away from both of the first two names.
    EXPECT_EQ(slipctl::NearestName("[sp298.dll 2]", names), 0) << "a tie goes to the first";
    EXPECT_EQ(slipctl::NearestName("[receipt.dll 0]", names), -1);
    EXPECT_EQ(slipctl::NearestName("ab", {"cd"}), -1) << "two edits of two letters is no typo";
    // Three edits: k becomes s, e becomes i, and a g is added at the end.
    EXPECT_EQ(slipctl::EditDistance("kitten", "sitting"), 3u);
}
