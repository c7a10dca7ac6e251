// The lean error library's state of one thread: its error information block and LastError.
#pragma once

#include <cstdint>

namespace lean {

constexpr std::int32_t kBlockSize = 512;

struct ThreadState {
    std::uint8_t Block[kBlockSize];
    std::int32_t LastError;
};

// The calling thread's state, zero-filled when the thread first asks.
ThreadState& State();

}  // namespace lean
