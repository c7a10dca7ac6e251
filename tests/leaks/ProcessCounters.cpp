// The counters of the calling process, read through the system on Windows and under Wine.
#include "tests/leaks/ProcessCounters.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstddef>
#include <vector>

namespace leaks {

namespace {

// NtQuerySystemInformation(SystemHandleInformation): every handle of the system, each with the
// process id of its owner.
constexpr ULONG kSystemHandleInformation = 16;
constexpr LONG kStatusInfoLengthMismatch = static_cast<LONG>(0xC0000004u);
constexpr std::size_t kHandleListLimit = std::size_t{64} << 20;

struct SystemHandleEntry {
    ULONG OwnerProcessId;
    BYTE ObjectType;
    BYTE Flags;
    USHORT Value;
    void* Object;
    ACCESS_MASK Access;
};

struct SystemHandleList {
    ULONG Count;
    SystemHandleEntry Entries[1];
};

using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG infoClass, void* buffer, ULONG size, ULONG* needed);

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

// GetProcessHandleCount answers 0 under Wine, so the handles are counted in the system's
// handle list instead, keeping those whose owner is this process.  Probing the candidate
// values 4, 8, ... with GetHandleInformation gives the same figure under Wine 8, but costs one
// call into the server per candidate and misses handles above the range it tries.
std::int64_t CountHandles()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto query = ntdll == nullptr ? nullptr
                                  : reinterpret_cast<NtQuerySystemInformationFn>(
                                        reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQuerySystemInformation")));
    if (query == nullptr)
        return kCounterUnknown;
    std::vector<std::byte> buffer(std::size_t{64} << 10);
    for (;;) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kStatusInfoLengthMismatch && buffer.size() < kHandleListLimit) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (status < 0)
            return kCounterUnknown;
        break;
    }
    const auto* list = reinterpret_cast<const SystemHandleList*>(buffer.data());
    const DWORD self = GetCurrentProcessId();
    std::int64_t count = 0;
    for (ULONG i = 0; i < list->Count; ++i)
        if (list->Entries[i].OwnerProcessId == self)
            ++count;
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

std::int64_t CountModules()
{
    Toolhelp snapshot(TH32CS_SNAPMODULE);
    if (!snapshot)
        return kCounterUnknown;
    MODULEENTRY32 entry{};
    entry.dwSize = sizeof entry;
    std::int64_t count = 0;
    for (BOOL more = Module32First(snapshot.Get(), &entry); more != FALSE; more = Module32Next(snapshot.Get(), &entry))
        ++count;
    return count;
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
