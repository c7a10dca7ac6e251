// The process counters under Wine: each one moves by exactly what the test takes (TLS slots,
// events, threads, a library) or by at least it (1 MB of memory, committed or from a heap),
// and comes back when the test gives it back.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/leaks/ProcessCounters.h"

using leaks::ProcessCounters;

namespace {

constexpr std::int64_t kMegabyte = 1024 * 1024;
constexpr DWORD kThreadEndLimitMs = 30000;

// What the rows take from the system and give back.
struct Taken {
    std::vector<DWORD> Slots;
    std::vector<HANDLE> Events;
    HANDLE Release = nullptr;
    std::vector<HANDLE> Threads;
    void* Block = nullptr;
    HMODULE Library = nullptr;
};

DWORD WINAPI WaitForRelease(void* release)
{
    WaitForSingleObject(static_cast<HANDLE>(release), INFINITE);
    return 0;
}

void TakeSlots(Taken& t)
{
    for (int i = 0; i < 5; ++i)
        t.Slots.push_back(TlsAlloc());
}
void FreeSlots(Taken& t)
{
    for (DWORD slot : t.Slots)
        TlsFree(slot);
}
void TakeEvents(Taken& t, int count)
{
    for (int i = 0; i < count; ++i)
        t.Events.push_back(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}
void TakeTenEvents(Taken& t)
{
    TakeEvents(t, 10);
}
// More than the scan's first window of candidate values, so the scan has to follow them up.
void TakeManyEvents(Taken& t)
{
    TakeEvents(t, 3000);
}
void CloseEvents(Taken& t)
{
    for (HANDLE event : t.Events)
        CloseHandle(event);
}
// The release event is made before the snapshot, so the threads row moves no handle count but
// the threads' own.
void StartThreads(Taken& t)
{
    for (int i = 0; i < 3; ++i)
        if (HANDLE thread = CreateThread(nullptr, 0, &WaitForRelease, t.Release, 0, nullptr))
            t.Threads.push_back(thread);
}
// A thread that does not end in time fails the row (its count stays up) instead of hanging the
// test.
void EndThreads(Taken& t)
{
    SetEvent(t.Release);
    if (!t.Threads.empty())
        WaitForMultipleObjects(static_cast<DWORD>(t.Threads.size()), t.Threads.data(), TRUE, kThreadEndLimitMs);
    for (HANDLE thread : t.Threads)
        CloseHandle(thread);
}
void CommitMegabyte(Taken& t)
{
    t.Block = VirtualAlloc(nullptr, kMegabyte, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}
void ReleaseMegabyte(Taken& t)
{
    VirtualFree(t.Block, 0, MEM_RELEASE);
}
void HeapMegabyte(Taken& t)
{
    t.Block = HeapAlloc(GetProcessHeap(), 0, kMegabyte);
}
void HeapFreeMegabyte(Taken& t)
{
    HeapFree(GetProcessHeap(), 0, t.Block);
}
void MallocMegabyte(Taken& t)
{
    t.Block = std::malloc(kMegabyte);
    if (t.Block != nullptr)
        std::memset(t.Block, 1, kMegabyte);
}
void MallocFree(Taken& t)
{
    std::free(t.Block);
}
void LoadControl(Taken& t)
{
    t.Library = LoadLibraryA("leakcontrol_c.dll");
}
void FreeControl(Taken& t)
{
    FreeLibrary(t.Library);
}

struct Change {
    const char* Name;
    std::int64_t ProcessCounters::*Counter;
    std::int64_t Moves;  // at least this far while taken
    std::int64_t Slack;  // and at most this much further, in both snapshots: the test's own noise
    void (*Take)(Taken&);
    void (*GiveBack)(Taken&);
};

const Change kChanges[] = {
    {"5 TLS slots", &ProcessCounters::TlsSlots, 5, 0, TakeSlots, FreeSlots},
    {"10 events", &ProcessCounters::Handles, 10, 0, TakeTenEvents, CloseEvents},
    {"3000 events", &ProcessCounters::Handles, 3000, 0, TakeManyEvents, CloseEvents},
    {"3 threads", &ProcessCounters::Threads, 3, 0, StartThreads, EndThreads},
    {"1 MB committed with VirtualAlloc", &ProcessCounters::PrivateBytes, kMegabyte, 256 * 1024, CommitMegabyte,
     ReleaseMegabyte},
    {"1 MB from the process heap", &ProcessCounters::HeapBytes, kMegabyte, 64 * 1024, HeapMegabyte, HeapFreeMegabyte},
    // msvcrt's malloc has a heap of its own under Wine.
    {"1 MB from malloc", &ProcessCounters::HeapBytes, kMegabyte, 64 * 1024, MallocMegabyte, MallocFree},
    {"a library loaded", &ProcessCounters::Modules, 1, 0, LoadControl, FreeControl},
};

}  // namespace

TEST(ProcessCounters, EveryCounterIsRead)
{
    const ProcessCounters now = leaks::TakeProcessCounters();
    EXPECT_GT(now.TlsSlots, 0);
    EXPECT_LT(now.TlsSlots, leaks::kTlsCapacity);
    EXPECT_GT(now.Handles, 0);
    EXPECT_GE(now.Threads, 1);
    EXPECT_GT(now.PrivateBytes, 0);
    EXPECT_GT(now.HeapBytes, 0);
    EXPECT_GE(now.Modules, 2);
}

TEST(ProcessCounters, EachCounterMovesWithWhatItCountsAndComesBack)
{
    for (const Change& row : kChanges) {
        SCOPED_TRACE(row.Name);
        Taken taken;
        taken.Release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        const std::int64_t before = leaks::TakeProcessCounters().*row.Counter;
        row.Take(taken);
        const std::int64_t during = leaks::TakeProcessCounters().*row.Counter;
        row.GiveBack(taken);
        const std::int64_t after = leaks::TakeProcessCounters().*row.Counter;
        CloseHandle(taken.Release);

        EXPECT_GE(during - before, row.Moves) << "before " << before << ", while taken " << during;
        EXPECT_LE(during - before, row.Moves + row.Slack) << "before " << before << ", while taken " << during;
        EXPECT_LE(after - before, row.Slack) << "before " << before << ", given back " << after;
        EXPECT_GE(after - before, -row.Slack) << "before " << before << ", given back " << after;
    }
}
