// The growable byte block in which the formatter collects a pass's output.  A printer keeps it
// from pass to pass and from print to print, so a printer that has printed a buffer of some
// size prints the next one of that size without asking the heap for anything.
//
// Growth is decided before bytes are added: when the new length would reach or pass the
// capacity, the block grows.  The first allocation holds 1008 bytes, or, for a print buffer of
// more than 1008 bytes, the buffer's size rounded up to a multiple of 2048 less 16 (so that a
// block and the allocator's header fill whole 2 KB pages).  Every later growth adds half the
// capacity (or more, as needed): a fixed step would make a long pass of dense output
// quadratic, each step copying all that came before, while half as much again keeps the
// copying linear and the room unused at most a third of the block.  Nothing outside the
// formatter can tell the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace format {

class tOutputAccumulator {
public:
    static constexpr std::int32_t kFirstCapacity = 1008;
    static constexpr std::int32_t kPageSize = 2048;
    static constexpr std::int32_t kHeaderAllowance = 16;

    // Capacity of the first allocation for a print buffer of bufferSize bytes.
    static std::int32_t FirstCapacity(std::int32_t bufferSize);

    tOutputAccumulator() = default;
    tOutputAccumulator(const tOutputAccumulator&) = delete;
    tOutputAccumulator& operator=(const tOutputAccumulator&) = delete;

    // The size of the print buffer now formatted, which sizes the first allocation.
    void SetBufferSize(std::int32_t bufferSize) { BufferSize = bufferSize; }

    // Room for count more bytes after the last one, growing first when needed; the bytes
    // written there count once Commit is called.  The address is valid until the next growth.
    // Throws std::bad_alloc when memory runs out and std::length_error past 2^31 - 1 bytes;
    // the bytes held so far stay.
    std::uint8_t* Reserve(std::int32_t count)
    {
        if (std::int64_t{Length} + count >= Room)
            Grow(std::int64_t{Length} + count);
        return Block.get() + Length;
    }
    // How many bytes Reserve gives without growing.
    std::int32_t Unused() const { return Room > Length ? Room - Length - 1 : 0; }
    // Counts count more bytes, written into the room Reserve gave.
    void Commit(std::int32_t count) { Length += count; }

    // Adds count bytes.
    void Append(const std::uint8_t* bytes, std::int32_t count)
    {
        if (count <= 0)
            return;
        std::uint8_t* to = Reserve(count);
        // A command's few bytes are copied in place of a call.
        constexpr std::int32_t kShort = 16;
        if (count <= kShort) {
            for (std::int32_t i = 0; i < count; ++i)
                to[i] = bytes[i];
        } else {
            std::memcpy(to, bytes, static_cast<std::size_t>(count));
        }
        Length += count;
    }
    void AppendByte(std::uint8_t byte)
    {
        if (Length + 1 >= Room)
            Grow(std::int64_t{Length} + 1);
        Block.get()[Length++] = byte;
    }

    // Forgets the bytes; the capacity stays.
    void Clear() { Length = 0; }
    // Gives the block back when its capacity is above bytes (and the block holds nothing).
    void ReleaseAbove(std::size_t bytes);

    const std::uint8_t* Data() const { return Block.get(); }
    std::int32_t Size() const { return Length; }
    std::int32_t Capacity() const { return Room; }

private:
    void Grow(std::int64_t newLength);

    struct FreeBlock {
        void operator()(std::uint8_t* block) const { std::free(block); }
    };
    std::unique_ptr<std::uint8_t, FreeBlock> Block;
    std::int32_t Length = 0;
    std::int32_t Room = 0;
    std::int32_t BufferSize = 0;
};

}  // namespace format
