// The plain per-byte formatter, kept as the reference that the formatter's tests and the print
// fuzzer hold the shipped formatter to: every text byte through the printer's TranslateChar,
// every output byte through its PutChar, each chunk copied into a string of its own, and the
// output block grown by 2048 bytes at a time.  It runs any printer class through its virtual
// operations and public fields, exactly as the formatter did before it learnt to work on runs
// of text, and is built for the tests only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "format/SimplePrinter.h"

namespace format_reference {

struct tReferenceChunk {
    std::string Text;
    std::int32_t Mode = 0;
};

// The chunks of one pass, first to last.
using tReferenceChunks = std::vector<tReferenceChunk>;

// One pass from position: appends the pass's chunks to chunks; position comes back where the
// pass stopped, pause with the pause of the 'W' that ended it, or 0.  A null data or a negative
// size counts as an empty buffer.
void FormatPass(format::TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size, tReferenceChunks& chunks,
                std::int32_t& position, std::int32_t& pause);

// Prints a buffer pass by pass through the printer's output operations, as TSimplePrinter::Print
// does.
bool Print(format::TSimplePrinter& printer, const std::uint8_t* data, std::int32_t size);

}  // namespace format_reference
