// Translating a run of text bytes through a table: each byte becomes its table entry and the
// bytes that become 0 are dropped, without a branch per byte.
#pragma once

#include <cstdint>
#include <cstring>

#include "format/ByteSearch.h"
#include "format/Commands.h"
#include "format/TextTables.h"

namespace format {

// Writes the translation of in[0..count) to out, which has room for count bytes, and answers
// how many bytes it wrote (the dropped ones are not among them).
inline std::int32_t TranslateRun(const tTranslation& table, const std::uint8_t* in, std::int32_t count,
                                 std::uint8_t* out)
{
    const std::uint8_t* to = table.To.data();
    // Long runs without a 0 byte, in a table where only 0 becomes 0: nothing is dropped, so
    // every byte goes straight to its place.
    constexpr std::int32_t kLongRun = 32;
    if (count >= kLongRun && table.OnlyZeroDrops && FindByte(in, in + count, 0) == nullptr) {
        if (table.Identity) {
            std::memcpy(out, in, static_cast<std::size_t>(count));
            return count;
        }
        std::int32_t i = 0;
        for (; i + 4 <= count; i += 4) {
            out[i] = to[in[i]];
            out[i + 1] = to[in[i + 1]];
            out[i + 2] = to[in[i + 2]];
            out[i + 3] = to[in[i + 3]];
        }
        for (; i < count; ++i)
            out[i] = to[in[i]];
        return count;
    }
    std::uint8_t* o = out;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint8_t b = to[in[i]];
        *o = b;
        o += b != 0;
    }
    return static_cast<std::int32_t>(o - out);
}

// Whether bytes[0..count) hold a line end (CR or LF).
inline bool HasLineEnd(const std::uint8_t* bytes, std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i)
        if (bytes[i] == bytes::kCarriageReturn || bytes[i] == bytes::kLineFeed)
            return true;
    return false;
}

}  // namespace format
