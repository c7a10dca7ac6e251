// A text run found and translated in one pass over its bytes: the bytes up to the next ESC,
// each through the printer's table, the dropped ones left out.  Three paths give the same
// bytes: one byte at a time (any processor, the 32-bit DLL is built for processors without
// SSE2), SSE2 (16 bytes at a time) and AVX2 (32 bytes at a time).  The vector paths look for
// ESC and for the bytes the table's ranges leave to the table (TextRanges.h) in each vector,
// and translate a vector without them by its ranges; a vector with them goes through the table
// byte by byte.  The fastest path the processor has is chosen when first needed.
#pragma once

#include <cstdint>

#include "format/TextTables.h"

namespace format {

// Where a scan stopped (at the ESC, or at the end) and how many bytes it wrote.
struct tTextScan {
    const std::uint8_t* Stop;
    std::int32_t Written;
};

enum class tTextPath : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };
constexpr tTextPath kTextPaths[] = {tTextPath::Scalar, tTextPath::Sse2, tTextPath::Avx2};

// Translates [from, end) up to the first ESC through table into out, which has room for
// end - from bytes (all of which the vector paths may write).
using tScanFunction = tTextScan (*)(const tTranslation& table, const std::uint8_t* from, const std::uint8_t* end,
                                    std::uint8_t* out);

// The scan of the path in use for table, to be called with table.
tScanFunction ScanFunction(const tTranslation& table);
// The scan of path (which the processor must have) for table.
tScanFunction ScanFunctionOn(tTextPath path, const tTranslation& table);
// One scan through path.
tTextScan ScanTextOn(tTextPath path, const tTranslation& table, const std::uint8_t* from, const std::uint8_t* end,
                     std::uint8_t* out);

// The first ESC in [from, end), or null.  Dense input has its commands a few bytes apart:
// those few bytes are looked at one by one before the search of the rest.
const std::uint8_t* FindEscape(const std::uint8_t* from, const std::uint8_t* end);

// Whether this processor (and its system) can run path.
bool TextPathSupported(tTextPath path);
// The fastest path this processor has.
tTextPath BestTextPath();
// The path ScanFunction takes.
tTextPath TextPathInUse();
// For tests and benchmarks: ScanFunction takes path from now on; false, and no change, when
// the processor lacks it.
bool UseTextPath(tTextPath path);
const char* TextPathName(tTextPath path);

}  // namespace format
