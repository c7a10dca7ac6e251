// Integers of the parameter file.
#include "hostenv/cfgstore/core/IntegerText.h"

#include <gtest/gtest.h>

#include <climits>

namespace cfgstore {
namespace {

// Checks ReadInteger against a table of texts, each with the expected outcome and, for an integer,
// the expected value. One loop runs the rows and also checks that the output stays untouched when
// no integer is read.
struct IntegerCase {
    const char* Text;
    IntegerRead Expected;
    std::int32_t Value;
};

// Without a sign the limit is 2^32-1, and a value above 2^31-1 becomes the negative number with
// the same 32 bits, so 4294967295 reads as -1. After a minus sign the limit is 2^31, which makes
// -2147483649 out of range.
TEST(IntegerText, ReadsDecimalAndHexWithSign)
{
    const IntegerCase cases[] = {
        {"0", IntegerRead::Integer, 0},
        {"9600", IntegerRead::Integer, 9600},
        {"+17", IntegerRead::Integer, 17},
        {"-1", IntegerRead::Integer, -1},
        {"007", IntegerRead::Integer, 7},
        {"0x3F8", IntegerRead::Integer, 0x3F8},
        {"0X3f8", IntegerRead::Integer, 0x3F8},
        {"$3F8", IntegerRead::Integer, 0x3F8},
        {"-$10", IntegerRead::Integer, -16},
        {"-0x10", IntegerRead::Integer, -16},
        {"2147483647", IntegerRead::Integer, INT_MAX},
        {"-2147483648", IntegerRead::Integer, INT_MIN},
        {"0x80000000", IntegerRead::Integer, INT_MIN},     // a port word with the top bit
        {"4294967295", IntegerRead::Integer, -1},          // 2^32-1 as its 32-bit pattern
        {"0xFFFFFFFF", IntegerRead::Integer, -1},
        {"0x00000000000000001", IntegerRead::Integer, 1},  // leading zeros do not count
        {"4294967296", IntegerRead::OutOfRange, 0},
        {"0x100000000", IntegerRead::OutOfRange, 0},
        {"-2147483649", IntegerRead::OutOfRange, 0},
        {"99999999999999999999999", IntegerRead::OutOfRange, 0},
        {"", IntegerRead::NotInteger, 0},
        {"-", IntegerRead::NotInteger, 0},
        {"+", IntegerRead::NotInteger, 0},
        {"0x", IntegerRead::NotInteger, 0},
        {"$", IntegerRead::NotInteger, 0},
        {"12a", IntegerRead::NotInteger, 0},   // hex digits need a hex prefix
        {"1B 40", IntegerRead::NotInteger, 0},
        {" 5", IntegerRead::NotInteger, 0},    // blanks are the caller's to trim
        {"0x-5", IntegerRead::NotInteger, 0},
        {"--5", IntegerRead::NotInteger, 0},
        {"1.5", IntegerRead::NotInteger, 0},
        {"0xG", IntegerRead::NotInteger, 0},
    };
    for (const IntegerCase& row : cases) {
        SCOPED_TRACE(row.Text);
        // A marker that no row expects, so a write on a failed read shows up.
        std::int32_t value = 12345;
        EXPECT_EQ(ReadInteger(row.Text, value), row.Expected);
        // The 0 in the Value column of the failing rows is a filler and is not compared.
        EXPECT_EQ(value, row.Expected == IntegerRead::Integer ? row.Value : 12345);
    }
}

}  // namespace
}  // namespace cfgstore
