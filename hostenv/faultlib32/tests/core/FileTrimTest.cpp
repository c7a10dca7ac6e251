// Where a trimmed error file begins.
#include "hostenv/faultlib32/core/FileTrim.h"

#include <gtest/gtest.h>

namespace faultlib::core {
namespace {

TEST(FileTrimTest, KeepsWholeLinesOnly)
{
    struct TrimCase {
        const char* Name;
        std::string_view Tail;  // one byte more than the part that may be kept
        std::string_view Expected;
    };
    const TrimCase cases[] = {
        {"cut inside a line drops its rest", "ne 1\r\nline 2\r\n", "line 2\r\n"},
        {"byte before the kept part ends a line: nothing lost", "\nline 1\r\nline 2\r\n", "line 1\r\nline 2\r\n"},
        {"only the end of one long line: nothing kept", "a very long line\r\n", ""},
        {"no line end at all: nothing kept", "part of a line", ""},
        {"unfinished last line is kept", "x\nabc", "abc"},
        {"empty", "", ""},
    };
    for (const TrimCase& c : cases)
        EXPECT_EQ(FromFirstLineStart(c.Tail), c.Expected) << c.Name;
}

}  // namespace
}  // namespace faultlib::core
