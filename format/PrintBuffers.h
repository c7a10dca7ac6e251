// The ordered queue of output chunks that the formatter fills during a pass and empties when it
// sends the pass.  A chunk is a non-empty byte string with its chunk mode: 0 for plain output,
// any other value for command output.  The queue owns its chunks and keeps the sum of their
// lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace format {

struct tPrintChunk {
    std::string Text;
    std::int32_t Mode = 0;
};

// The chunks now in a queue, first to last; valid until the queue changes.
struct tChunkRange {
    const tPrintChunk* First = nullptr;
    const tPrintChunk* Last = nullptr;

    const tPrintChunk* begin() const { return First; }
    const tPrintChunk* end() const { return Last; }
    std::size_t size() const { return static_cast<std::size_t>(Last - First); }
    const tPrintChunk& operator[](std::size_t index) const { return First[index]; }
};

class tPrintBuffers {
public:
    tPrintBuffers() = default;
    tPrintBuffers(const tPrintBuffers&) = delete;
    tPrintBuffers& operator=(const tPrintBuffers&) = delete;

    // Sum of the lengths of all queued chunks; 0 when empty.
    std::int32_t Total() const { return TotalBytes; }
    tChunkRange Chunks() const;

    // Appends (text, mode) at the end; an empty text is not queued.  Throws std::length_error
    // when the queue would hold more than 2^31 - 1 bytes.
    void AddChunk(std::string text, std::int32_t mode);
    // Copies every chunk in order, back to back, to destination, which has room for Total()
    // bytes.  The queue is not changed.
    void CopyTo(std::uint8_t* destination) const;
    // Moves the first chunk out into text and mode and answers true; on an empty queue empties
    // text, leaves mode as it was and answers false.
    bool TakeFirst(std::string& text, std::int32_t& mode);

private:
    // Taken chunks stay (emptied) before FirstIndex until the queue runs empty, so a queue that
    // is filled and emptied pass after pass keeps its list's room.
    std::vector<tPrintChunk> List;
    std::size_t FirstIndex = 0;
    std::int32_t TotalBytes = 0;
};

}  // namespace format
