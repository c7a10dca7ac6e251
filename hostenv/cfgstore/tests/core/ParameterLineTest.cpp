// Single lines of the parameter file, readable and not.
#include "hostenv/cfgstore/core/ParameterLine.h"

#include <gtest/gtest.h>

namespace cfgstore {
namespace {

using Kind = ParsedLine::Kind;

// One row for Check: a line and what reading it must give. Text and Number mean different things
// for different kinds, and the helpers below fill the fields by position, so a change in the field
// order has to be carried into them.
struct LineCase {
    std::string Line;
    Kind Expected;
    // Section: name and set.  Entry: number, text, integer (when HasInt).  Fault: reason.
    std::string Text = "";
    std::int32_t Number = 0;
    // The defaults from here on let Blank, Section, Text and Fault leave out the integer.
    bool HasInt = false;
    std::int32_t Int = 0;
};

LineCase Blank(std::string line) { return {std::move(line), Kind::Blank}; }
// Puts the name into Text and the set into Number, where Check looks for them in a section row.
LineCase Section(std::string line, std::string name, std::int32_t set)
{
    return {std::move(line), Kind::Section, std::move(name), set};
}
// An entry whose text does not read as an integer. HasInt stays false, and Check then fails if the
// parser reports one.
LineCase Text(std::string line, std::int32_t number, std::string text)
{
    return {std::move(line), Kind::Entry, std::move(text), number};
}
// An entry that has both a text and an integer, for example "0x1B" with 27: the text stays as
// written.
LineCase Both(std::string line, std::int32_t number, std::string text, std::int32_t value)
{
    return {std::move(line), Kind::Entry, std::move(text), number, true, value};
}
// The reason travels in Text, as a faulty line has no other result to compare.
LineCase Fault(std::string line, std::string reason) { return {std::move(line), Kind::Fault, std::move(reason)}; }

// Parses the line and compares only the fields that belong to the expected kind; the others are
// not looked at.
void Check(const LineCase& row)
{
    const ParsedLine got = ParseParameterLine(row.Line);
    // On the wrong kind the remaining fields mean nothing, so the check stops here. The reason is
    // printed because it tells why a line meant to be readable was refused.
    ASSERT_EQ(got.What, row.Expected) << "reason: " << got.Reason;
    switch (row.Expected) {
    case Kind::Blank:
        break;
    case Kind::Section:
        EXPECT_EQ(got.SectionName, row.Text);
        EXPECT_EQ(got.Set, row.Number);
        break;
    case Kind::Entry:
        EXPECT_EQ(got.Number, row.Number);
        EXPECT_EQ(got.Value.Text, row.Text);
        EXPECT_EQ(got.Value.HasInt, row.HasInt);
        // Without an integer the value of Int is left open, so it is compared only when one is
        // expected.
        if (row.HasInt) {
            EXPECT_EQ(got.Value.Int, row.Int);
        }
        break;
    case Kind::Fault:
        EXPECT_EQ(got.Reason, row.Text);
        break;
    }
}

// A lone carriage return counts as blank because it is dropped as part of the line ending. A
// header behind # is a comment and opens no section.
TEST(ParameterLine, BlankAndComments)
{
    for (const LineCase& row : {Blank(""), Blank("   \t "), Blank("# comment"), Blank("  ; comment = 5"),
                                Blank("#[sp298.dll 0]"), Blank("\r")}) {
        SCOPED_TRACE("line: " + row.Line);
        Check(row);
    }
}

// The set is the last word between the brackets and everything before it is the name, so "[My
// Driver.dll 3]" gives "My Driver.dll" and 3. Blanks around both are dropped, and the name keeps
// its letter case. The set may be hex or negative.
TEST(ParameterLine, SectionHeaders)
{
    for (const LineCase& row : {
             Section("[sp298.dll 0]", "sp298.dll", 0),
             Section("  [ SP298.DLL\t 7 ]  ", "SP298.DLL", 7),
             Section("[sp298.dll 0]            ; driver file name and set", "sp298.dll", 0),
             Section("[sp298.dll 0] # comment", "sp298.dll", 0),
             Section("[sp298.dll 0x10]", "sp298.dll", 16),
             Section("[My Driver.dll 3]", "My Driver.dll", 3),  // the set is the last word
             Section("[sp298.dll -1]", "sp298.dll", -1),
             Section("[sp298.dll 0]\r", "sp298.dll", 0),
         }) {
        SCOPED_TRACE("line: " + row.Line);
        Check(row);
    }
}

TEST(ParameterLine, Entries)
{
    for (const LineCase& row : {
             Both("0 = 9600", 0, "9600", 9600),
             Both("0=9600", 0, "9600", 9600),
             Both("  12\t=\t-5  ", 12, "-5", -5),
             Both("0 = 9600                 ; parameter 0, an integer", 0, "9600", 9600),
             Both("3 = 0x1B", 3, "0x1B", 0x1B),
             Both("3 = $1b", 3, "$1b", 0x1B),
             Both("0x10 = 1", 16, "1", 1),      // numbers in hex too
             Both("-7 = 1", -7, "1", 1),
             Text("1 = \"1B 40\"", 1, "1B 40"),
             Text("1 = \"1B 40\"  ; a text", 1, "1B 40"),
             Text("1 = 1B 40", 1, "1B 40"),      // quotes are optional
             Text("1 = \"  padded ; kept  \"", 1, "  padded ; kept  "),
             Text("1 = a;b", 1, "a;b"),          // ';' not after a blank is text
             Text("1 = say \"hi\"", 1, "say \"hi\""),
             Text("1 = Receipt#1", 1, "Receipt#1"),    // '#' not after a blank is text
             Both("0 = 3 # 9600 bit/s", 0, "3", 3),    // '#' after a blank starts a comment
             Text("1 = Receipt #1", 1, "Receipt"),
             Text("1 = \"Receipt #1\"", 1, "Receipt #1"),  // quoted, it is kept
             Text("1 = \"x\" # a text", 1, "x"),
             Text("1 = # only a comment", 1, ""),
             Text("1 =", 1, ""),
             Text("1 = \"\"", 1, ""),
             Text("1 = ; only a comment", 1, ""),
             Text("1 = \"99999999999\"", 1, "99999999999"),  // quoted: a text, too large for an integer
             Both("2 = \"42\"", 2, "42", 42),    // a quoted integer is both
             Text("4 = caf\xC3\xA9", 4, "caf\xC3\xA9"),
             Text("1 = a = b", 1, "a = b"),
             Both("1 = 5\r", 1, "5", 5),
         }) {
        SCOPED_TRACE("line: " + row.Line);
        Check(row);
    }
}

TEST(ParameterLine, PortBinding)
{
    for (const LineCase& row : {
             Both("port = SERIAL.DLL 0x3F8", -1, "SERIAL.DLL", 0x3F8),
             Both("PORT=SERIAL.DLL 1016", -1, "SERIAL.DLL", 1016),
             Both("Port = SERIAL.DLL 0x3F8  ; the port binding", -1, "SERIAL.DLL", 0x3F8),
             Both("-1 = usbport.dll $80000001", -1, "usbport.dll", static_cast<std::int32_t>(0x80000001u)),
             Both("port = \"My Port.dll\" 2", -1, "My Port.dll", 2),
             Both("port = \"My Port.dll\"2", -1, "My Port.dll", 2),
             Both("port = capture.dll 0 # the capture port", -1, "capture.dll", 0),
         }) {
        SCOPED_TRACE("line: " + row.Line);
        Check(row);
    }
}

// Reasons are compared word for word, so a new wording in the parser has to be carried into these
// rows and into the tests of whole files and of the store. Control characters are refused even
// inside a comment, and a carriage return is refused anywhere but at the end. The overlong row has
// 4 + 4093 = 4097 characters, one more than allowed.
TEST(ParameterLine, UnreadableLines)
{
    for (const LineCase& row : {
             Fault("[sp298.dll 0", "']' missing in section header"),
             Fault("[sp298.dll 0] x", "text after the section header"),
             Fault("[sp298.dll]", "section header needs a driver file name and a set number: [sp298.dll 0]"),
             Fault("[ 0]", "section header needs a driver file name and a set number: [sp298.dll 0]"),
             Fault("[]", "section header needs a driver file name and a set number: [sp298.dll 0]"),
             Fault("[sp298.dll zero]", "set number expected after the file name"),
             Fault("[sp298.dll 4294967296]", "set number out of range"),
             Fault("baud = 9600", "parameter number or 'port' expected before '='"),
             Fault("= 9600", "parameter number or 'port' expected before '='"),
             Fault("1.5 = 9600", "parameter number or 'port' expected before '='"),
             Fault("99999999999 = 1", "parameter number out of range"),
             Fault("9600", "'=' expected after the parameter number"),
             Fault("1 = \"1B 40", "closing quote missing"),
             Fault("1 = \"1B\" 40", "text after the closing quote"),
             Fault("1 = 99999999999", "integer out of range (write it in quotes if it is a text)"),
             Fault("1 = -0x80000001", "integer out of range (write it in quotes if it is a text)"),
             Fault("port =", "port binding needs a library name and a port word: port = SERIAL.DLL 0x3F8"),
             Fault("port = ; none", "port binding needs a library name and a port word: port = SERIAL.DLL 0x3F8"),
             Fault("port = \"\" 1", "port binding needs a library name and a port word: port = SERIAL.DLL 0x3F8"),
             Fault("port = SERIAL.DLL", "port word missing after the library name"),
             Fault("port = SERIAL.DLL  ; no word", "port word missing after the library name"),
             Fault("port = SERIAL.DLL COM1", "port word is not an integer"),
             Fault("port = SERIAL.DLL 1 2", "port word is not an integer"),
             Fault("port = SERIAL.DLL 0x3F8;x", "port word is not an integer"),  // ';' after a blank only
             Fault("port = SERIAL.DLL 0x1FFFFFFFF", "port word out of range"),
             Fault("port = \"SERIAL.DLL 1", "closing quote missing"),
             Fault(std::string("1 = a\0b", 7), "unreadable character 0x00"),
             Fault("1 = \x01\x02\x03", "unreadable character 0x01"),
             Fault("1 = a\rb", "unreadable character 0x0D"),
             Fault("1 = \x7F", "unreadable character 0x7F"),
             Fault("# comment with \x1B inside", "unreadable character 0x1B"),
             Fault("1 = " + std::string(4093, 'x'), "line longer than 4096 characters"),
         }) {
        // Cut to 60 characters so that the overlong row does not flood a failure message.
        SCOPED_TRACE("line: " + row.Line.substr(0, 60));
        Check(row);
    }
}

TEST(ParameterLine, LongestLineIsRead)
{
    // Together with "1 = " this makes 4 + 4092 = 4096 characters, exactly kMaxLineLength. The
    // second line passes 4097 characters in, so the length must be judged after the carriage
    // return is dropped.
    const std::string text(4092, 'x');
    Check(Text("1 = " + text, 1, text));
    Check(Text("1 = " + text + "\r", 1, text));  // the carriage return is not counted
}

}  // namespace
}  // namespace cfgstore
