// Counts the heap allocations of this program and the bytes it holds: every operator new
// (replaced here) and every malloc, calloc, realloc and free made by the statically linked
// code (the linker wraps them).  Sizes are the allocator's usable sizes.
#pragma once

#include <cstdint>

namespace format_bench {

struct HeapCount {
    std::uint64_t NewCalls;
    std::uint64_t MallocCalls;  // malloc, calloc and realloc

    std::uint64_t Total() const { return NewCalls + MallocCalls; }
};

HeapCount CurrentHeapCount();

// Bytes held now, and the most held since the last ResetHeapPeak.
std::uint64_t HeapBytes();
std::uint64_t HeapPeakBytes();
void ResetHeapPeak();

}  // namespace format_bench
