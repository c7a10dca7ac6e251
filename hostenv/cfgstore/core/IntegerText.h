// Integers as a person writes them in the parameter file: decimal, or hexadecimal with 0x or
// $, each with an optional sign.
#pragma once

#include <cstdint>
#include <string_view>

namespace cfgstore {

enum class IntegerRead {
    Integer,     // read; value set
    NotInteger,  // not written as an integer (a text)
    OutOfRange,  // written as an integer that 32 bits cannot hold
};

// Reads the whole of text (no blanks) as [+|-](digits | 0x hexdigits | $ hexdigits).  Values
// from -2^31 to 2^32-1 fit; those above 2^31-1 are kept as their 32-bit pattern, so a port
// word such as 0x80000000 is written naturally.
IntegerRead ReadInteger(std::string_view text, std::int32_t& value);

}  // namespace cfgstore
