// The formatter's output block.
#include "format/OutputAccumulator.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace format {

namespace {

constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();

// The capacity after room: half as much again.
std::int64_t Grown(std::int64_t room) { return room + room / 2; }

}  // namespace

std::int32_t tOutputAccumulator::FirstCapacity(std::int32_t bufferSize)
{
    if (bufferSize <= kFirstCapacity)
        return kFirstCapacity;
    // 2^31 is a multiple of 2048, so the result always fits.
    const std::int64_t rounded = (std::int64_t{bufferSize} + kPageSize - 1) / kPageSize * kPageSize;
    return static_cast<std::int32_t>(rounded - kHeaderAllowance);
}

void tOutputAccumulator::Grow(std::int64_t newLength)
{
    // Refusing newLength equal to the maximum too keeps the capped room below larger than
    // newLength.
    if (newLength >= kMaxBytes)
        throw std::length_error("formatter: more than 2 GB of output in one pass");
    std::int64_t room = Room == 0 ? FirstCapacity(BufferSize) : Grown(Room);
    // Ends with room strictly above newLength; 64-bit arithmetic lets it pass the 32-bit maximum
    // before the cap.
    while (room <= newLength)
        room = Grown(room);
    if (room > kMaxBytes)
        room = kMaxBytes;
    // With no block yet, realloc allocates a new one. On failure the old block stays valid and
    // owned, and Room is unchanged.
    void* grown = std::realloc(Block.get(), static_cast<std::size_t>(room));
    if (grown == nullptr)
        throw std::bad_alloc();
    // After success the old pointer is no longer valid, so it is let go without being freed; reset
    // alone would free it again.
    Block.release();
    Block.reset(static_cast<std::uint8_t*>(grown));
    Room = static_cast<std::int32_t>(room);
}

void tOutputAccumulator::ReleaseAbove(std::size_t bytes)
{
    // Only an empty accumulator gives up its block; Room 0 makes the next Grow start from
    // FirstCapacity.
    if (Length == 0 && static_cast<std::size_t>(Room) > bytes) {
        Block.reset();
        Room = 0;
    }
}

}  // namespace format
