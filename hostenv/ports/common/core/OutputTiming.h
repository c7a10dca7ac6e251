// How a port driver's writer cuts its output into chunks and how long one chunk's write may take.
// Platform-free.
#pragma once

#include <cstdint>

namespace portdriver {

// A write gets TimeoutConstantMs plus TimeoutPerByteMs for each byte of its chunk; a write that
// has not finished by then counts as a write time-out.  The constant part is also how long a
// Print waits for room in a full queue, and ChunkTimeoutMs how long a close waits for output
// that does not move.
struct WriteTiming {
    std::uint32_t ChunkBytes;
    std::uint32_t TimeoutConstantMs;
    std::uint32_t TimeoutPerByteMs;

    // The longest one chunk's write may take before it counts as timed out.
    std::uint32_t ChunkTimeoutMs() const noexcept { return TimeoutConstantMs + TimeoutPerByteMs * ChunkBytes; }
};

}  // namespace portdriver
