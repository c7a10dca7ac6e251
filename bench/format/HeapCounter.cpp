// The replaced global operator new/delete and the linker's malloc wrappers
// (-Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=free).
#include "bench/format/HeapCounter.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// Keeps four process-wide counters of heap use and feeds them from every allocation and release
// that reaches the replaced operators or the linker's wrappers. The operators call the real malloc
// directly, so a new counts once and not as a malloc too. Each block's usable size is added when
// it is handed out and subtracted just before it is freed.
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
void __real_free(void* block);
}

namespace {
std::atomic<std::uint64_t> gNewCalls{0};
std::atomic<std::uint64_t> gMallocCalls{0};
std::atomic<std::uint64_t> gBytes{0};
std::atomic<std::uint64_t> gPeak{0};

void Held(void* block)
{
    if (block == nullptr)
        return;
    // fetch_add returns the total before the addition, so the size is added again: with 100 bytes
    // held, a 24-byte block gives 124.
    const std::uint64_t now = gBytes.fetch_add(malloc_usable_size(block), std::memory_order_relaxed) +
                              malloc_usable_size(block);
    std::uint64_t peak = gPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends once this thread's total is stored or
    // another thread has stored one at least as high.
    while (now > peak && !gPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void Released(void* block)
{
    if (block != nullptr)
        gBytes.fetch_sub(malloc_usable_size(block), std::memory_order_relaxed);
}

void* CountedNew(std::size_t size)
{
    gNewCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for exhaustion here, while new must return a
    // non-null pointer.
    void* block = __real_malloc(size == 0 ? 1 : size);
    if (block == nullptr)
        throw std::bad_alloc();
    Held(block);
    return block;
}

void CountedDelete(void* block)
{
    // The size must be read while the block is still allocated.
    Released(block);
    __real_free(block);
}
}  // namespace

extern "C" {
void* __wrap_malloc(std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    void* block = __real_malloc(size);
    Held(block);
    return block;
}
void* __wrap_calloc(std::size_t count, std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    void* block = __real_calloc(count, size);
    Held(block);
    return block;
}
void* __wrap_realloc(void* block, std::size_t size)
{
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    // Subtracted first, since a successful realloc may free the old block.
    Released(block);
    void* grown = __real_realloc(block, size);
    // A failed realloc leaves the old block allocated, so its bytes are added back; null for size
    // 0 adds nothing.
    Held(grown != nullptr ? grown : (size == 0 ? nullptr : block));
    return grown;
}
void __wrap_free(void* block) { CountedDelete(block); }
}

void* operator new(std::size_t size) { return CountedNew(size); }
void* operator new[](std::size_t size) { return CountedNew(size); }
void operator delete(void* block) noexcept { CountedDelete(block); }
void operator delete[](void* block) noexcept { CountedDelete(block); }
void operator delete(void* block, std::size_t) noexcept { CountedDelete(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedDelete(block); }

namespace format_bench {

HeapCount CurrentHeapCount()
{
    return {gNewCalls.load(std::memory_order_relaxed), gMallocCalls.load(std::memory_order_relaxed)};
}

std::uint64_t HeapBytes() { return gBytes.load(std::memory_order_relaxed); }
std::uint64_t HeapPeakBytes() { return gPeak.load(std::memory_order_relaxed); }
// The peak restarts from the bytes held now, not from zero.
void ResetHeapPeak() { gPeak.store(gBytes.load(std::memory_order_relaxed), std::memory_order_relaxed); }

}  // namespace format_bench
