// A translation table seen as a few ranges of bytes, each moved by one constant, for the vector
// text path (TextScan.h): a vector of bytes is translated by a compare and an add per range
// instead of a table look-up per byte.  What the ranges cannot say (bytes that are dropped,
// short scattered changes, more ranges than the vector path keeps) is marked as ranges of bytes
// to translate one by one through the table.
#pragma once

#include <array>
#include <cstdint>

namespace format {

// The bytes First to First + Span; Add is what a moved range adds to each (modulo 256).
struct tByteRange {
    std::uint8_t First = 0;
    std::uint8_t Span = 0;
    std::uint8_t Add = 0;
};

// A range repeated over the width of the widest vector, for the vector paths to load, in the
// form that tests a byte x with two operations: x is in the range when x - Biased, as a signed
// byte, is below Limit (Biased is First + 128, Limit Span - 127; a Span of 255 cannot be said).
struct tSpreadRange {
    static constexpr int kWidth = 32;
    std::array<std::uint8_t, kWidth> Biased{};
    std::array<std::uint8_t, kWidth> Limit{};
    std::array<std::uint8_t, kWidth> Add{};
};

// The ranges of one table.  A byte in a Slow range, and 0 when ZeroSlow, is translated through
// the table; any other byte becomes itself plus the Add of the Moved range that holds it, or
// stays as it is, and never becomes 0.  ESC is left out: it ends a text run and is never
// translated.  0, the byte most often dropped, is tested on its own with one comparison.
struct tRangePlan {
    static constexpr int kMaxMoved = 4;
    static constexpr int kMaxSlow = 4;

    int MovedCount = 0;
    std::array<tByteRange, kMaxMoved> Moved{};
    int SlowCount = 0;
    std::array<tByteRange, kMaxSlow> Slow{};
    bool ZeroSlow = false;
    bool Vectorizable = true;  // false: a range is too wide for the vector test
    std::array<tSpreadRange, kMaxMoved> MovedSpread{};
    std::array<tSpreadRange, kMaxSlow> SlowSpread{};
    // 0 repeated when ZeroSlow, else ESC (which no vector path translates).
    std::array<std::uint8_t, tSpreadRange::kWidth> ZeroProbe{};
};

// The plan of the table to (to[byte] is the translation of byte, 0 drops it).
tRangePlan PlanRanges(const std::array<std::uint8_t, 256>& to);

// What a plan makes of byte, or -1 for a byte in a Slow range: the plan's own reading, which
// the vector paths follow (for the tests).
int PlannedTranslation(const tRangePlan& plan, std::uint8_t byte);

}  // namespace format
