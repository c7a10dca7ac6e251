// The transcript's words for each command and its decoding of the code tables.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tools/slipview/Transcript.h"
#include "tools/slipview/tests/Slips.h"

using namespace slipview;
using namespace slipview::testslips;

namespace {

// Gives the whole transcript as one string, so the tests compare offsets, bytes, wording and line
// ends exactly.
std::string Transcript(const std::string& bytes)
{
    std::ostringstream out;
    WriteTranscript(bytes, out);
    return out.str();
}

TEST(Transcript, SampleSlip)
{
    // Offsets are hexadecimal and grow by the length of each event: the three bytes at 00000D put
    // the next event at 000010. The last six bytes, form feed included, make a single end of form
    // event.
    EXPECT_EQ(Transcript(SampleSlip()),
              "000000  [1B 21 01] print mode 0x01: normal width, normal height, mode bit 0 on\n"
              "000003  text \"AB\" (mode 0x01)\n"
              "000005  [0D] CR carriage return\n"
              "000006  [0A] LF line feed\n"
              "000007  [1B 21 21] print mode 0x21: double width, normal height, mode bit 0 on\n"
              "00000A  text \"C\" (mode 0x21)\n"
              "00000B  [0D] CR carriage return\n"
              "00000C  [0A] LF line feed\n"
              "00000D  [1B 64 02] print and feed 2 lines\n"
              "000010  [1B 46 00 0C 1B 71] end of form (option 0)\n");
}

TEST(Transcript, NamesEveryKindOfEvent)
{
    struct Row {
        std::string Bytes;
        const char* Line;
    };
    // The pulse times count in units of 2 ms: 0x30 is 48, so 96 ms, and 0xEF is 239, so 478 ms.
    // Mode 0x89 is 0x80 underline, 0x08 emphasized and 0x01 mode bit 0. Neighbouring unknown bytes
    // share one line, a command cut short keeps its name, and quotes and backslashes in text are
    // escaped.
    const Row rows[] = {
        {PrintMode(0x10), "[1B 21 10] print mode 0x10: normal width, double height, mode bit 0 off\n"},
        {PrintMode(0x89), "[1B 21 89] print mode 0x89: normal width, normal height, mode bit 0 on, "
                          "emphasized, underline\n"},
        {Pulse(0), "[1B 70 00 30 EF] drawer pulse: pin 0, on 96 ms, off 478 ms\n"},
        {Byte(0x07), "[07] BEL bell\n"},
        {Byte(0x0C), "[0C] FF form feed (page break)\n"},
        {Esc('d', Byte(1)), "[1B 64 01] print and feed 1 line\n"},
        {Esc('d', Byte(0)), "[1B 64 00] print and feed 0 lines\n"},
        {Esc('@'), "[1B 40] initialize printer (print mode 0x00)\n"},
        {Esc('E', Byte(1)), "[1B 45 01] command: emphasized mode\n"},
        {Byte(0x00) + Byte(0xFF - 0x80), "[00 7F] unknown bytes\n"},
        {Esc('p', Byte(1) + Byte(2)), "[1B 70 01 02] truncated at end of stream: drawer pulse\n"},
        {"\x8F\xE0\xA8\xA2\xA5\xE2 \"\\", "text \"Привет \\\"\\\\\" (mode 0x00)\n"},
    };
    // Each row is a stream of its own, so its one event starts at offset 0.
    for (const Row& r : rows)
        EXPECT_EQ(Transcript(r.Bytes), std::string("000000  ") + r.Line);
}

// Text in each code table ESC t selects, the SP-298's 866 before any and after ESC @.
TEST(Transcript, DecodesTextInTheCodeTableInForce)
{
    struct Row {
        std::string Bytes;
        const char* Text;
    };
    const auto table = [](unsigned n) { return Esc('t', Byte(n)); };
    // The table's name follows the text unless CP866 is in force, whether by default, by table 17
    // or after ESC @. The same byte tells tables apart: 0xD5 is ı in CP850 and € in CP858. An
    // unknown number falls back to CP866 and says so.
    const Row rows[] = {
        {"\x80\xFC", "\"А№\" (mode 0x00)"},
        {table(0) + "\x9C\x81", "\"£ü\" (mode 0x00) (CP437)"},
        {table(2) + "\x9B\xD5", "\"øı\" (mode 0x00) (CP850)"},
        {table(18) + "\xA5", "\"ą\" (mode 0x00) (CP852)"},
        {table(19) + "\xD5", "\"€\" (mode 0x00) (CP858)"},
        {table(17) + "\x80\xFC", "\"А№\" (mode 0x00)"},
        {table(16) + "\x80\xE9", "\"€é\" (mode 0x00) (CP1252)"},
        {table(46) + "\xC0\xB9", "\"А№\" (mode 0x00) (CP1251)"},
        {table(99) + "\x80", "\"А\" (mode 0x00) (table 99 not known, read as CP866)"},
        {table(16) + Esc('@') + "\x80", "\"А\" (mode 0x00)"},
    };
    for (const Row& r : rows) {
        const std::string t = Transcript(r.Bytes);
        // The last match is taken because the line for ESC t comes before the text event.
        const std::size_t line = t.rfind("text ");
        // This has to stop the test: npos + 5 wraps round to 4, and the comparison below would run
        // on an unrelated part of the transcript.
        ASSERT_NE(line, std::string::npos) << t;
        // Skips the five characters of "text " and compares all that is left, so the text must be
        // the last event.
        EXPECT_EQ(t.substr(line + 5), std::string(r.Text) + "\n") << t;
    }
}

}  // namespace
