// The ordered queue of output chunks that the formatter fills during a pass and empties when it
// sends the pass.  A chunk is a non-empty run of bytes with its chunk mode: 0 for plain output,
// any other value for command output.  The chunks lie back to back in one output block, each
// one a span of it, so closing a chunk copies nothing and a whole pass's output is one
// contiguous block; beside the block, one small record per chunk gives its length and mode.
// The queue keeps the sum of the chunks' lengths.  A printer keeps its queue from print to
// print: emptied, it keeps its room.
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
    std::int32_t Total() const { return ClosedEnd - TakenEnd; }
    // The queued chunks, first (index 0) to last.
    std::size_t ChunkCount() const { return Count; }
    tChunkView Chunk(std::size_t index) const;
    // All queued chunks back to back: Total() bytes, valid until the queue changes.
    const std::uint8_t* Bytes() const { return Output.Data() + TakenEnd; }

    // Appends (text, mode) at the end; an empty text is not queued.  Throws std::length_error
    // when the queue would hold more than 2^31 - 1 bytes.
    void AddChunk(std::string_view text, std::int32_t mode);
    // Copies every chunk in order, back to back, to destination, which has room for Total()
    // bytes.  The queue is not changed.
    void CopyTo(std::uint8_t* destination) const;
    // Hands out the first chunk, takes it off the queue and answers true; its bytes stay valid
    // until the queue changes again.  On an empty queue: data null, length 0, mode left as it
    // was, false.
    bool TakeFirst(const std::uint8_t*& data, std::int32_t& length, std::int32_t& mode)
    {
        if (Count == 0) {
            data = nullptr;
            length = 0;
            return false;
        }
        ReadAt = Decode(ReadAt, length, mode);
        data = Output.Data() + TakenEnd;
        TakenEnd += length;
        if (--Count == 0 && Output.Size() == ClosedEnd)
            Clear();  // the room is reused from the start; the bytes handed out stay in place
        return true;
    }
    // Forgets every chunk and every open byte; the room stays.
    void Clear()
    {
        Records.clear();
        ReadAt = 0;
        Count = 0;
        ClosedEnd = 0;
        TakenEnd = 0;
        Output.Clear();
    }
    // Clear, and gives the room back when it is above bytes.
    void ClearAndRelease(std::size_t bytes);

    // --- the formatter's side: bytes are appended to the open chunk, which CloseChunk queues ---

    // The block; the bytes after the last closed chunk form the open chunk.
    tOutputAccumulator& Open() { return Output; }
    const tOutputAccumulator& Open() const { return Output; }
    // Queues the open bytes as a chunk of mode; nothing when there are none.
    void CloseChunk(std::int32_t mode)
    {
        const std::int32_t length = Output.Size() - ClosedEnd;
        if (length <= 0)
            return;
        if (length < kShortChunk && (mode == 0 || mode == 1)) {
            Records.push_back(static_cast<std::uint8_t>(length << 2 | mode));
        } else if (length < kTwoByteChunk && (mode == 0 || mode == 1)) {
            const std::int32_t value = length << 2 | mode;
            Records.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
            Records.push_back(static_cast<std::uint8_t>(value >> 7));
        } else {
            Encode(length, mode);
        }
        ClosedEnd = Output.Size();
        ++Count;
    }

private:
    // A chunk's record: its length and mode as a little-endian base-128 number of length << 2 |
    // tag (tag 0 mode 0, tag 1 mode 1, tag 2 another mode, whose 4 bytes follow).  A chunk
    // shorter than kShortChunk of mode 0 or 1 takes one byte, so the records of a pass hold
    // less than half as many bytes as its output even when every chunk is two bytes long.
    static constexpr std::int32_t kShortChunk = 32;
    // A chunk shorter than this of mode 0 or 1 takes two bytes (a text run up to 4 KB).
    static constexpr std::int32_t kTwoByteChunk = 1 << 12;

    void Encode(std::int32_t length, std::int32_t mode);
    // Reads the record at offset; answers the offset after it.
    std::size_t Decode(std::size_t offset, std::int32_t& length, std::int32_t& mode) const
    {
        const std::uint8_t first = Records[offset];
        if (first < 0x80 && (first & 3) != 2) {
            length = first >> 2;
            mode = first & 3;
            return offset + 1;
        }
        if (first >= 0x80 && (first & 3) != 2 && Records[offset + 1] < 0x80) {
            length = (first & 0x7F) >> 2 | Records[offset + 1] << 5;
            mode = first & 3;
            return offset + 2;
        }
        return DecodeLong(offset, length, mode);
    }
    std::size_t DecodeLong(std::size_t offset, std::int32_t& length, std::int32_t& mode) const;

    tOutputAccumulator Output;
    std::vector<std::uint8_t> Records;  // the queued chunks' records, from ReadAt on
    std::size_t ReadAt = 0;
    std::size_t Count = 0;              // chunks queued
    std::int32_t ClosedEnd = 0;         // where the last closed chunk ends in the block
    std::int32_t TakenEnd = 0;          // where the first queued chunk starts
};

}  // namespace format
