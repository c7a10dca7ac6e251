// Port handles: the port index in the low byte, a generation above it, so that a handle of a
// port that was closed never reaches the port opened later on the same index.  Platform-free.
#pragma once

#include <cstdint>

namespace portdriver {

constexpr std::uint32_t kMaxGeneration = 0x7FFFFF;  // keeps every handle positive

constexpr std::int32_t EncodePortHandle(std::uint8_t index, std::uint32_t generation) noexcept
{
    return static_cast<std::int32_t>((generation << 8) | index);
}

// The generation after `generation`, 1 to kMaxGeneration, round again after the last.
constexpr std::uint32_t NextGeneration(std::uint32_t generation) noexcept
{
    return generation >= kMaxGeneration ? 1u : generation + 1u;
}

// False for a handle that no port ever had: negative, or generation 0.
constexpr bool DecodePortHandle(std::int32_t handle, std::uint8_t& index, std::uint32_t& generation) noexcept
{
    if (handle < 0)
        return false;
    const auto word = static_cast<std::uint32_t>(handle);
    generation = word >> 8;
    index = static_cast<std::uint8_t>(word & 0xFFu);
    return generation != 0;
}

}  // namespace portdriver
