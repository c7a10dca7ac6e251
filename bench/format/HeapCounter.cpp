// The replaced global operator new/delete and the linker's malloc wrappers
// (-Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc).
#include "bench/format/HeapCounter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
}

namespace {
std::atomic<std::uint64_t> gNewCalls{0};
std::atomic<std::uint64_t> gMallocCalls{0};

void* CountedNew(std::size_t size)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    void* block = __real_malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
}  // namespace

extern "C" {
void* __wrap_malloc(std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
void* __wrap_calloc(std::size_t count, std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __real_calloc(count, size);
}
void* __wrap_realloc(void* block, std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __real_realloc(block, size);
}
}

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace format_bench {

HeapCount CurrentHeapCount()
{
    return {gNewCalls.load(std::memory_order_relaxed), gMallocCalls.load(std::memory_order_relaxed)};
}

}  // namespace format_bench
