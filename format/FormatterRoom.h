// What a printer keeps for the formatter from print to print, so that printing allocates
// nothing once the printer has printed a buffer of the size: the copy of the host's print
// buffer, the chunk queue with its output block, the text tables, and the room for one
// command's expansion and one byte's PutChar.
//
// A pass or a print borrows its part for as long as it runs.  A print started while the
// printer's own part is borrowed (from inside an output operation or an expansion of the same
// printer) gets a part of its own for that call.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "format/PrintBuffers.h"
#include "format/TextTables.h"

namespace format {

// What PutChar writes for one byte.
constexpr std::int32_t kPutCharBufferSize = 256;
using tPutCharBuffer = std::array<std::uint8_t, kPutCharBufferSize>;

// What one pass works with besides its queue.
struct tPassRoom {
    tTextTables Tables;
    std::string Expansion;   // one command's expansion
    tPutCharBuffer PutBuffer;
};

struct tFormatterRoom {
    std::vector<std::uint8_t> Copy;  // the host's print buffer as copied for a print
    tPrintBuffers Queue;
    tPassRoom Pass;
    bool CopyBorrowed = false;
    bool QueueBorrowed = false;
    bool PassBorrowed = false;
};

// Borrows part (the queue or the pass room) of a printer's room for a scope, or makes one of
// its own when that part is already borrowed.
template <class Part>
class tBorrowed {
public:
    tBorrowed(Part& kept, bool& borrowed) : Borrowed(borrowed)
    {
        if (!Borrowed) {
            Borrowed = true;
            Used = &kept;
        } else {
            Own = std::make_unique<Part>();
            Used = Own.get();
        }
    }
    ~tBorrowed()
    {
        if (!Own)
            Borrowed = false;
    }
    tBorrowed(const tBorrowed&) = delete;
    tBorrowed& operator=(const tBorrowed&) = delete;

    Part& operator*() const { return *Used; }
    Part* operator->() const { return Used; }

private:
    bool& Borrowed;
    std::unique_ptr<Part> Own;
    Part* Used = nullptr;
};

}  // namespace format
