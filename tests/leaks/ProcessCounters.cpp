// The counters of the calling process, read through the system on Windows and under Wine.
#include "tests/leaks/ProcessCounters.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <vector>

namespace leaks {

namespace {

// Handle values are multiples of 4 from 4 up.  The scan goes on until this many candidates in
// a row past the highest handle found are not handles.
constexpr ULONG_PTR kHandleStep = 4;
constexpr ULONG_PTR kHandleGap = 1024;


class Toolhelp {
public:
    explicit Toolhelp(DWORD what) noexcept : snapshot_(CreateToolhelp32Snapshot(what, 0)) {}
    ~Toolhelp()
    {
        if (snapshot_ != INVALID_HANDLE_VALUE)
            CloseHandle(snapshot_);
    }
    Toolhelp(const Toolhelp&) = delete;
    Toolhelp& operator=(const Toolhelp&) = delete;
    HANDLE Get() const noexcept { return snapshot_; }
    explicit operator bool() const noexcept { return snapshot_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE snapshot_;
};

class HeldHeap {
public:
    explicit HeldHeap(HANDLE heap) noexcept : heap_(heap), held_(HeapLock(heap) != FALSE) {}
    ~HeldHeap()
    {
        if (held_)
            HeapUnlock(heap_);
    }
    HeldHeap(const HeldHeap&) = delete;
    HeldHeap& operator=(const HeldHeap&) = delete;
    bool Held() const noexcept { return held_; }

private:
    HANDLE heap_;
    bool held_;
};

std::int64_t BusyBytes(HANDLE heap)
{
    HeldHeap hold(heap);
    if (!hold.Held())
        return kCounterUnknown;
    std::int64_t bytes = 0;
    PROCESS_HEAP_ENTRY entry{};
    entry.lpData = nullptr;
    while (HeapWalk(heap, &entry) != FALSE)
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0)
            bytes += entry.cbData;
    return GetLastError() == ERROR_NO_MORE_ITEMS ? bytes : kCounterUnknown;
}

}  // namespace

std::int64_t CountTlsSlotsInUse()
{
    std::vector<DWORD> taken;
    taken.reserve(static_cast<std::size_t>(kTlsCapacity));
    for (;;) {
        const DWORD slot = TlsAlloc();
        if (slot == TLS_OUT_OF_INDEXES)
            break;
        taken.push_back(slot);
    }
    for (DWORD slot : taken)
        TlsFree(slot);
    return kTlsCapacity - static_cast<std::int64_t>(taken.size());
}

// GetProcessHandleCount answers 0 under Wine, so every candidate value is asked with
// GetHandleInformation, which answers only for a handle open in this process.  Wine hands out
// the lowest free value (Windows reuses freed ones too), so the handles lie packed from 4 up: a
// run of kHandleGap values without a handle past the highest one found ends the scan (a handle
// above such a run of closed ones would be missed).
// NtQuerySystemInformation(SystemHandleInformation) gives the same count under Wine 8, but its
// server crashed answering it with the whole test suite running (processes of the prefix coming
// and going), so it is not used.
std::int64_t CountHandles()
{
    std::int64_t count = 0;
    ULONG_PTR highest = 0;
    for (ULONG_PTR value = kHandleStep; value <= highest + kHandleGap * kHandleStep; value += kHandleStep) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags) != FALSE) {
            ++count;
            highest = value;
        }
    }
    return count;
}

std::int64_t CountThreads()
{
    Toolhelp snapshot(TH32CS_SNAPTHREAD);
    if (!snapshot)
        return kCounterUnknown;
    const DWORD self = GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::int64_t count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more != FALSE; more = Thread32Next(snapshot.Get(), &entry))
        if (entry.th32OwnerProcessID == self)
            ++count;
    return count;
}

std::int64_t CommittedPrivateBytes()
{
    std::int64_t bytes = 0;
    const auto* address = static_cast<const char*>(nullptr);
    MEMORY_BASIC_INFORMATION region{};
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += static_cast<std::int64_t>(region.RegionSize);
        const auto* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return bytes;
}

// The C runtime's malloc (msvcrt) keeps a heap of its own under Wine, so every heap is walked,
// not only the process heap.
std::int64_t HeapBusyBytes()
{
    std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr) + 8);
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    if (count == 0 || count > heaps.size())
        return kCounterUnknown;
    std::int64_t bytes = 0;
    for (DWORD i = 0; i < count; ++i) {
        const std::int64_t busy = BusyBytes(heaps[i]);
        if (busy == kCounterUnknown)
            return kCounterUnknown;
        bytes += busy;
    }
    return bytes;
}

// The module snapshot of the tool-help functions reads the loader's lists through the Wine
// server, which stops the process with ptrace for each read; the images are counted here
// instead, in the same walk as the memory: one per allocation of type MEM_IMAGE.
std::int64_t CountModules()
{
    std::int64_t images = 0;
    const auto* address = static_cast<const char*>(nullptr);
    MEMORY_BASIC_INFORMATION region{};
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.Type == MEM_IMAGE && region.BaseAddress == region.AllocationBase)
            ++images;
        const auto* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return images;
}

ProcessCounters TakeProcessCounters()
{
    ProcessCounters counters;
    counters.TlsSlots = CountTlsSlotsInUse();
    counters.Handles = CountHandles();
    counters.Threads = CountThreads();
    counters.Modules = CountModules();
    counters.HeapBytes = HeapBusyBytes();
    counters.PrivateBytes = CommittedPrivateBytes();
    return counters;
}

}  // namespace leaks
