// Integer arguments and hexadecimal byte text.
#include "format/Commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using namespace std::string_literals;

struct IntegerCase {
    std::string Text;
    bool Valid;
    std::int32_t Value;  // 0 for invalid text
};

const IntegerCase kIntegerCases[] = {
    {"0", true, 0},
    {"42", true, 42},
    {"+42", true, 42},
    {"-42", true, -42},
    {"  7", true, 7},                  // leading blanks
    {"000000000042", true, 42},        // leading zeros do not count against the range
    {"2147483647", true, 2147483647},
    {"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
    {"$FF", true, 255},
    {"$ff", true, 255},
    {"xFF", true, 255},
    {"XfF", true, 255},
    {"0xFF", true, 255},
    {"0XFF", true, 255},
    {"+$10", true, 16},
    {"-$1", true, -1},
    {"$FFFFFFFF", true, -1},           // a 32-bit pattern
    {"0x80000000", true, std::numeric_limits<std::int32_t>::min()},
    {"$00000000FF", true, 255},
    {"-$FFFFFFFF", true, 1},           // the pattern -1, negated
    {"", false, 0},                    // empty
    {"   ", false, 0},                 // blanks only
    {"-", false, 0},                   // sign without digits
    {"$", false, 0},                   // prefix without digits
    {"0x", false, 0},
    {"abc", false, 0},
    {"2 ", false, 0},                  // nothing may follow the digits
    {"1 2", false, 0},
    {"12a", false, 0},
    {"- 5", false, 0},                 // no blank after the sign
    {"\t5", false, 0},                 // only blanks lead
    {"+-5", false, 0},
    {"5\0"s, false, 0},
    {"2147483648", false, 0},          // above the range
    {"-2147483649", false, 0},
    {"4294967296", false, 0},
    {"99999999999999999999", false, 0},
    {"$100000000", false, 0},          // more than 32 bits
    {"$-1", false, 0},
    {"$G", false, 0},
    {"0b1", false, 0},
};

TEST(ReadIntegerArgument, Table)
{
    for (const IntegerCase& c : kIntegerCases) {
        std::int32_t value = 12345;
        EXPECT_EQ(format::ReadIntegerArgument(c.Text, value), c.Valid) << "text \"" << c.Text << "\"";
        EXPECT_EQ(value, c.Value) << "text \"" << c.Text << "\"";
    }
}

struct HexCase {
    std::string Text;
    std::string Bytes;
};

const HexCase kHexCases[] = {
    {"1B 40", "\x1b\x40"},
    {"1b40", "\x1b\x40"},
    {"0x1B,0x40", "\x1b\x40"},
    {"$1B$40", "\x1b\x40"},
    {"1BH 40H", "\x1b\x40"},
    {"1B;40", "\x1b\x40"},
    {"1Bh40h", "\x1b\x40"},
    {"1B4", "\x1b\x04"},               // a last single digit is a value
    {"A", "\x0a"},
    {"AH 1BH", "\x0a\x1b"},
    {"7 1", "\x07\x01"},               // a blank ends a one-digit value
    {"FF00", "\xff\x00"s},
    {"0x0x41", "\x41"},
    {"1B 4G 40", "\x1b"},              // stops at the first invalid value
    {"0X1B", ""},                      // only a small x makes the prefix
    {"A$B", ""},                       // '$' does not end a one-digit value
    {"1B\r\n", "\x1b"},
    {"", ""},
    {" $,;Hh", ""},                    // separators only
    {"0x", ""},
};

TEST(DecodeHexText, Table)
{
    for (const HexCase& c : kHexCases)
        EXPECT_EQ(format::DecodeHexText(c.Text), c.Bytes) << "text \"" << c.Text << "\"";
}

}  // namespace
