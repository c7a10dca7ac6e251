// Counts the heap allocations of this program: every operator new (replaced here) and every
// malloc, calloc or realloc made by the statically linked code (the linker wraps them).
#pragma once

#include <cstdint>

namespace format_bench {

struct HeapCount {
    std::uint64_t NewCalls;
    std::uint64_t MallocCalls;  // malloc, calloc and realloc

    std::uint64_t Total() const { return NewCalls + MallocCalls; }
};

HeapCount CurrentHeapCount();

}  // namespace format_bench
