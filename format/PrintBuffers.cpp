// The print chunk queue.
#include "format/PrintBuffers.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace format {

namespace {
constexpr std::uint32_t kTagOtherMode = 2;
}

// CloseChunk comes here for lengths of 32 and up and for modes other than 0 and 1. Length 100 with
// mode 0 gives 100 << 2 = 400, written as 0x90 (low seven bits 0x10 plus the continuation bit) and
// then 0x03.
void tPrintBuffers::Encode(std::int32_t length, std::int32_t mode)
{
    const std::uint32_t tag = mode == 0 ? 0u : mode == 1 ? 1u : kTagOtherMode;
    // Widened before the shift, because a length near 2^31 shifted by two needs 33 bits.
    std::uint64_t value = std::uint64_t{static_cast<std::uint32_t>(length)} << 2 | tag;
    do {
        const auto low = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
        Records.push_back(value != 0 ? static_cast<std::uint8_t>(low | 0x80) : low);
    } while (value != 0);
    if (tag == kTagOtherMode) {
        const auto bits = static_cast<std::uint32_t>(mode);
        for (int shift = 0; shift < 32; shift += 8)
            Records.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
}

// Undoes Encode, so offset must be the start of a record. Decode also sends one-byte numbers here
// when their tag is 2: length 5 with mode 7 is stored as 0x16, then 07 00 00 00.
std::size_t tPrintBuffers::DecodeLong(std::size_t offset, std::int32_t& length, std::int32_t& mode) const
{
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = Records[offset++];
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            break;
    }
    length = static_cast<std::int32_t>(value >> 2);
    const auto tag = static_cast<std::uint32_t>(value & 3);
    if (tag != kTagOtherMode) {
        mode = static_cast<std::int32_t>(tag);
        return offset;
    }
    std::uint32_t bits = 0;
    for (int shift = 0; shift < 32; shift += 8)
        bits |= std::uint32_t{Records[offset++]} << shift;
    mode = static_cast<std::int32_t>(bits);
    return offset;
}

// Records differ in size, so the chunk is found by walking from the first queued one and adding up
// lengths; the cost grows with index. index must be below ChunkCount(), as the walk has no other
// end.
tChunkView tPrintBuffers::Chunk(std::size_t index) const
{
    std::size_t offset = ReadAt;
    std::int32_t start = TakenEnd;
    tChunkView view;
    for (std::size_t i = 0;; ++i) {
        offset = Decode(offset, view.Length, view.Mode);
        if (i == index)
            break;
        start += view.Length;
    }
    view.Data = Output.Data() + start;
    return view;
}

void tPrintBuffers::AddChunk(std::string_view text, std::int32_t mode)
{
    if (text.empty())
        return;
    // Tested before anything changes, so a refused text leaves the queue as it was. It also keeps
    // the narrowing of text.size() below within range.
    const std::size_t room = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - Output.Size());
    if (text.size() > room)
        throw std::length_error("print chunk queue: more than 2 GB of output");
    // Bytes still open are queued first as a chunk of their own, under this same mode; otherwise
    // they would become part of the text's chunk.
    CloseChunk(mode);
    Output.Append(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<std::int32_t>(text.size()));
    CloseChunk(mode);
}

void tPrintBuffers::CopyTo(std::uint8_t* destination) const
{
    // An empty queue may have no block yet, so the copy is skipped rather than given a null
    // source.
    const std::int32_t total = Total();
    if (total > 0)
        std::memcpy(destination, Bytes(), static_cast<std::size_t>(total));
}

void tPrintBuffers::ClearAndRelease(std::size_t bytes)
{
    Clear();
    Output.ReleaseAbove(bytes);
    // Clearing a vector keeps its capacity; swapping with an empty temporary is what frees it.
    if (Records.capacity() > bytes)
        std::vector<std::uint8_t>().swap(Records);
}

}  // namespace format
