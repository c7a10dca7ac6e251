// The output accumulator of a pass.
#include "format/OutputAccumulator.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace format {

namespace {
constexpr std::int64_t kMaxBytes = std::numeric_limits<std::int32_t>::max();
}

std::int32_t tOutputAccumulator::FirstCapacity(std::int32_t bufferSize)
{
    if (bufferSize <= kFirstCapacity)
        return kFirstCapacity;
    // 2^31 is a multiple of 2048, so the result always fits.
    const std::int64_t rounded = (std::int64_t{bufferSize} + kGrowthStep - 1) / kGrowthStep * kGrowthStep;
    return static_cast<std::int32_t>(rounded - kHeaderAllowance);
}

void tOutputAccumulator::AppendSlow(const std::uint8_t* bytes, std::int32_t count)
{
    if (count <= 0)
        return;
    const std::int64_t newLength = std::int64_t{Length} + count;
    if (newLength >= Room)
        Grow(newLength);
    std::memcpy(Block.get() + Length, bytes, static_cast<std::size_t>(count));
    Length = static_cast<std::int32_t>(newLength);
}

void tOutputAccumulator::Grow(std::int64_t newLength)
{
    std::int64_t room = Room == 0 ? FirstCapacity(BufferSize) : std::int64_t{Room} + kGrowthStep;
    while (newLength >= room)
        room += kGrowthStep;
    if (room > kMaxBytes)
        throw std::length_error("formatter: more than 2 GB of output in one pass");
    void* grown = std::realloc(Block.get(), static_cast<std::size_t>(room));
    if (grown == nullptr)
        throw std::bad_alloc();
    Block.release();
    Block.reset(static_cast<std::uint8_t*>(grown));
    Room = static_cast<std::int32_t>(room);
}

}  // namespace format
