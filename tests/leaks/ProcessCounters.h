// A snapshot of what the calling process holds of the resources a library can lose across a
// load and unload: thread-local-storage slots, kernel handles, threads, committed private
// memory and the bytes allocated from its heaps.  Taken the same way on Windows and under Wine
// (where GetProcessHandleCount answers 0 and nothing reports TLS use).  Windows code only; the
// header itself is free of the system's headers so that the platform-free code can use it.
#pragma once

#include <cstdint>

namespace leaks {

// A counter the system would not report.
constexpr std::int64_t kCounterUnknown = -1;

// Slots a process can hold at once: TLS_MINIMUM_AVAILABLE (64) plus the 1024 expansion slots.
constexpr std::int64_t kTlsCapacity = 64 + 1024;

struct ProcessCounters {
    std::int64_t TlsSlots = kCounterUnknown;      // slots in use
    std::int64_t Handles = kCounterUnknown;       // kernel handles open
    std::int64_t Threads = kCounterUnknown;       // threads of the process, the caller included
    std::int64_t PrivateBytes = kCounterUnknown;  // committed private memory (heaps, stacks, VirtualAlloc)
    std::int64_t HeapBytes = kCounterUnknown;     // bytes in busy blocks of all the process's heaps
    std::int64_t Modules = kCounterUnknown;       // images mapped (the executable included)
};

// Slots in use: the capacity minus the slots TlsAlloc still hands out.  The probe takes every
// free slot and gives all of them back, so no other thread of the process may allocate a slot
// meanwhile (its TlsAlloc would fail).
std::int64_t CountTlsSlotsInUse();

// Open kernel handles of the process, asked value by value (see the definition for the limit).
std::int64_t CountHandles();

// Threads of the process, from a thread snapshot.
std::int64_t CountThreads();

// Bytes in the busy blocks of every heap of the process.
std::int64_t HeapBusyBytes();

// Committed private memory and the images mapped into the process (the executable and every
// loaded library), from one walk over the address space.
struct AddressSpace {
    std::int64_t PrivateBytes = 0;
    std::int64_t Images = 0;
};
AddressSpace WalkAddressSpace();

// All of the above; the memory counters last, after the others have given back what they
// allocated.
ProcessCounters TakeProcessCounters();

}  // namespace leaks
