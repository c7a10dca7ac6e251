// The growable byte block in which a pass collects output until a chunk closes.
//
// Growth is decided before bytes are added: when the new length would reach or pass the
// capacity, the block grows.  The first allocation holds 1008 bytes, or, for a print buffer of
// more than 1008 bytes, the buffer's size rounded up to a multiple of 2048 less 16 (so that a
// block and the allocator's header fill whole 2 KB pages); every later growth adds 2048 bytes.
// The block is resized in place where the allocator can, so long passes do not copy their
// output over and over.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace format {

class tOutputAccumulator {
public:
    static constexpr std::int32_t kFirstCapacity = 1008;
    static constexpr std::int32_t kGrowthStep = 2048;
    static constexpr std::int32_t kHeaderAllowance = 16;

    // Capacity of the first allocation for a print buffer of bufferSize bytes.
    static std::int32_t FirstCapacity(std::int32_t bufferSize);

    explicit tOutputAccumulator(std::int32_t bufferSize) : BufferSize(bufferSize) {}
    tOutputAccumulator(const tOutputAccumulator&) = delete;
    tOutputAccumulator& operator=(const tOutputAccumulator&) = delete;

    // Adds count bytes, growing first when needed.  Throws std::bad_alloc when memory runs out
    // and std::length_error past 2^31 - 1 bytes; the bytes held so far stay.
    void Append(const std::uint8_t* bytes, std::int32_t count)
    {
        // One byte with room to spare is by far the most common case.
        if (count == 1 && Length + 1 < Room) {
            Block.get()[Length++] = *bytes;
            return;
        }
        AppendSlow(bytes, count);
    }
    // Forgets the bytes; the capacity stays.
    void Clear() { Length = 0; }

    const std::uint8_t* Data() const { return Block.get(); }
    std::int32_t Size() const { return Length; }
    std::int32_t Capacity() const { return Room; }

private:
    void AppendSlow(const std::uint8_t* bytes, std::int32_t count);
    void Grow(std::int64_t newLength);

    struct FreeBlock {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t, FreeBlock> Block;
    std::int32_t Length = 0;
    std::int32_t Room = 0;
    std::int32_t BufferSize;
};

}  // namespace format
