// What the probe makes of its snapshots: one line per phase, the growth per cycle after the
// warm-up, and the verdict.  Platform-free.
#pragma once

#include <cstdint>
#include <string>

#include "tests/leaks/ProcessCounters.h"

namespace leaks {

// The counters of a snapshot that could not be read, by name ("handles, threads"); empty when
// all were.
std::string UnknownCounters(const ProcessCounters& counters);

// "before           cycles     0  tls 3  handles 13  threads 1  modules 9  private 3844 KB  heap 27.7 KB"
std::string DescribePhase(const std::string& name, int cyclesDone, const ProcessCounters& counters);

// Growth of every counter from one snapshot to a later one, cycles apart (cycles > 0).
struct Growth {
    int Cycles = 0;
    std::int64_t TlsSlots = 0;
    std::int64_t Handles = 0;
    std::int64_t Threads = 0;
    std::int64_t Modules = 0;
    std::int64_t PrivateBytes = 0;
    std::int64_t HeapBytes = 0;
};

Growth GrowthBetween(const ProcessCounters& first, const ProcessCounters& last, int cycles);

// "per cycle after warm-up (190 cycles): tls +3.00  handles +6.00  threads +0.00  modules +0.00
//  private +56.1 KB  heap +12.3 KB" (one line)
std::string DescribeGrowthPerCycle(const Growth& growth);

// No growth: TLS slots, handles and threads did not grow at all, and committed private memory
// grew by less than maxMemoryKb KB in all.  Heap bytes and modules are shown, not judged:
// committed private memory already holds the heaps' pages, and the thread stacks and
// VirtualAlloc blocks that the heap bytes miss.
struct Verdict {
    bool Clean = false;
    std::string Summary;  // "no growth ..." or "growth: tls slots +570, ..."
};

// maxHeapKb 0: the heap is shown, not judged.
Verdict Judge(const Growth& growth, std::int64_t maxMemoryKb, std::int64_t maxHeapKb = 0);

}  // namespace leaks
