// The lines of the error file.
#include "hostenv/faultlib32/core/ErrorLine.h"

#include <gtest/gtest.h>

namespace faultlib::core {
namespace {

// Pins the exact text of error file lines, from the padded thread number to the closing CR LF.
// Each case fills a ReportLine by position: time, thread, code, text, exception text, exception
// address, system error. The optional bracketed parts appear in the order exception, then system
// error.
TEST(ErrorLineTest, ReportLines)
{
    struct LineCase {
        const char* Name;
        ReportLine Line;
        const char* Expected;
    };
    constexpr std::string_view kTime = "2026-12-22 23:10:05.123";
    // A zero system error leaves its part out, and so does an empty exception text with address 0;
    // an address alone still brings the exception part, with empty quotes. Codes print as signed,
    // system errors as unsigned, so 0xFFFFFFFF gives 4294967295. Control characters are replaced
    // one for one: the CR LF in "two\r\nlines" becomes two spaces.
    const LineCase cases[] = {
        {"plain", {kTime, 0x1a4, 3654, "Illegal printer handle 99", "", 0, 0},
         "2026-12-22 23:10:05.123 thread 0x000001a4 code 3654: Illegal printer handle 99\r\n"},
        {"exception", {kTime, 0xdeadbeef, -1, "Write failed", "Access violation", 0x0040a1b2, 0},
         "2026-12-22 23:10:05.123 thread 0xdeadbeef code -1: Write failed [exception \"Access violation\" at "
         "0x0040a1b2]\r\n"},
        {"exception address without text", {kTime, 1, 7, "x", "", 0x10, 0},
         "2026-12-22 23:10:05.123 thread 0x00000001 code 7: x [exception \"\" at 0x00000010]\r\n"},
        {"system error", {kTime, 1, 3658, "Port write failed", "", 0, 1167},
         "2026-12-22 23:10:05.123 thread 0x00000001 code 3658: Port write failed [system error 1167]\r\n"},
        {"largest system error", {kTime, 1, 1, "", "", 0, 0xFFFFFFFFu},
         "2026-12-22 23:10:05.123 thread 0x00000001 code 1:  [system error 4294967295]\r\n"},
        {"both", {kTime, 2, 5, "t", "E", 0xFFFFFFFFu, 5},
         "2026-12-22 23:10:05.123 thread 0x00000002 code 5: t [exception \"E\" at 0xffffffff] [system error 5]\r\n"},
        {"control characters become spaces", {kTime, 2, 5, "two\r\nlines\t!", "a\nb", 1, 0},
         "2026-12-22 23:10:05.123 thread 0x00000002 code 5: two  lines ! [exception \"a b\" at 0x00000001]\r\n"},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(FormatReportLine(c.Line), c.Expected) << c.Name;
}

// A notice has the library's name where a report has its code, and its text loses line breaks too,
// so it stays on one line.
TEST(ErrorLineTest, NoticeLine)
{
    EXPECT_EQ(FormatNoticeLine("2026-12-22 23:10:05.123", 0x2a, "skipped\nthings"),
              "2026-12-22 23:10:05.123 thread 0x0000002a faultlib32: skipped things\r\n");
}

}  // namespace
}  // namespace faultlib::core
