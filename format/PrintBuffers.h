// The ordered queue of output chunks that the formatter fills during a pass and empties when it
// sends the pass.  A chunk is a non-empty run of bytes with its chunk mode: 0 for plain output,
// any other value for command output.  The chunks lie back to back in one output block, each
// one a span of it, so closing a chunk copies nothing and a whole pass's output is one
// contiguous block; the queue keeps the sum of the chunks' lengths.  A printer keeps its queue
// from print to print: emptied, it keeps its room.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/OutputAccumulator.h"

namespace format {

// A chunk as the queue holds it; its bytes are valid until the queue changes.
struct tChunkView {
    const std::uint8_t* Data = nullptr;
    std::int32_t Length = 0;
    std::int32_t Mode = 0;

    std::string_view Text() const { return {reinterpret_cast<const char*>(Data), static_cast<std::size_t>(Length)}; }
};

class tPrintBuffers {
public:
    tPrintBuffers() = default;
    tPrintBuffers(const tPrintBuffers&) = delete;
    tPrintBuffers& operator=(const tPrintBuffers&) = delete;

    // Sum of the lengths of all queued chunks; 0 when empty.
    std::int32_t Total() const { return ClosedEnd() - TakenEnd(); }
    // The queued chunks, first (index 0) to last.
    std::size_t ChunkCount() const { return Spans.size() - FirstIndex; }
    tChunkView Chunk(std::size_t index) const;
    // All queued chunks back to back: Total() bytes, valid until the queue changes.
    const std::uint8_t* Bytes() const { return Output.Data() + TakenEnd(); }

    // Appends (text, mode) at the end; an empty text is not queued.  Throws std::length_error
    // when the queue would hold more than 2^31 - 1 bytes.
    void AddChunk(std::string_view text, std::int32_t mode);
    // Copies every chunk in order, back to back, to destination, which has room for Total()
    // bytes.  The queue is not changed.
    void CopyTo(std::uint8_t* destination) const;
    // Hands out the first chunk, takes it off the queue and answers true; its bytes stay valid
    // until the queue changes again.  On an empty queue: data null, length 0, mode left as it
    // was, false.
    bool TakeFirst(const std::uint8_t*& data, std::int32_t& length, std::int32_t& mode);
    // Forgets every chunk and every open byte; the room stays.
    void Clear();
    // Clear, and gives the output block back when its capacity is above bytes.
    void ClearAndRelease(std::size_t bytes);

    // --- the formatter's side: bytes are appended to the open chunk, which CloseChunk queues ---

    // The block; the bytes after the last closed chunk form the open chunk.
    tOutputAccumulator& Open() { return Output; }
    const tOutputAccumulator& Open() const { return Output; }
    // Queues the open bytes as a chunk of mode; nothing when there are none.
    void CloseChunk(std::int32_t mode)
    {
        if (Output.Size() > ClosedEnd())
            Spans.push_back(tSpan{Output.Size(), mode});
    }

private:
    struct tSpan {
        std::int32_t End;   // where the chunk ends in the block; it starts where the one before ends
        std::int32_t Mode;
    };

    std::int32_t ClosedEnd() const { return Spans.empty() ? 0 : Spans.back().End; }
    // Where the first chunk not yet taken starts.
    std::int32_t TakenEnd() const { return FirstIndex == 0 ? 0 : Spans[FirstIndex - 1].End; }

    tOutputAccumulator Output;
    // Taken chunks stay before FirstIndex until the queue runs empty.
    std::vector<tSpan> Spans;
    std::size_t FirstIndex = 0;
};

}  // namespace format
