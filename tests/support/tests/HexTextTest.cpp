// The hexadecimal text of the tests' expectations and messages: every byte value, the three
// kinds of input, and where a limit cuts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/HexText.h"

namespace {

using testing_support::HexText;

TEST(HexText, EveryKindOfInputGivesTheSameText)
{
    const std::string bytes("\x00\x0A\x1B\x7F\x80\xA0\xEF\xFF", 8);
    const std::vector<std::uint8_t> vector(bytes.begin(), bytes.end());
    const char* expected = "00 0A 1B 7F 80 A0 EF FF";
    EXPECT_EQ(HexText(bytes), expected);
    EXPECT_EQ(HexText(vector), expected);
    EXPECT_EQ(HexText(vector.data(), vector.size()), expected);
    EXPECT_EQ(HexText(std::string()), "");
    EXPECT_EQ(HexText(nullptr, 0), "");
}

TEST(HexText, ALimitShowsThatManyBytesAndMarksTheRest)
{
    struct Row { std::size_t Size, Limit; const char* Expected; };
    const Row rows[] = {
        {3, 4, "41 42 43"},
        {3, 3, "41 42 43"},  // exactly the limit: nothing left out
        {3, 2, "41 42 ..."},
        {3, testing_support::kEveryByte, "41 42 43"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HexText(std::string("ABC").substr(0, row.Size), row.Limit), row.Expected)
            << row.Size << " bytes, limit " << row.Limit;
}

}  // namespace
