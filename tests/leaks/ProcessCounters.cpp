// The counters of the calling process, read through the system on Windows and under Wine.
#include "tests/leaks/ProcessCounters.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <vector>

#include "platform/Win32Objects.h"

namespace leaks {

namespace {

// Handle values are multiples of 4 from 4 up.  The scan goes on until this many candidates in
// a row past the highest handle found are not handles.
constexpr ULONG_PTR kHandleStep = 4;
constexpr ULONG_PTR kHandleGap = 1024;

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
    // A failed snapshot is INVALID_HANDLE_VALUE.
    const platform::win32::FileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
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
AddressSpace WalkAddressSpace()
{
    AddressSpace space;
    const auto* address = static_cast<const char*>(nullptr);
    MEMORY_BASIC_INFORMATION region{};
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            space.PrivateBytes += static_cast<std::int64_t>(region.RegionSize);
        if (region.Type == MEM_IMAGE && region.BaseAddress == region.AllocationBase)
            ++space.Images;
        const auto* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        if (next <= address)
            break;
        address = next;
    }
    return space;
}

ProcessCounters TakeProcessCounters()
{
    ProcessCounters counters;
    counters.TlsSlots = CountTlsSlotsInUse();
    counters.Handles = CountHandles();
    counters.Threads = CountThreads();
    counters.HeapBytes = HeapBusyBytes();
    const AddressSpace space = WalkAddressSpace();
    counters.PrivateBytes = space.PrivateBytes;
    counters.Modules = space.Images;
    return counters;
}

}  // namespace leaks
