// The thread-naming exception: what a debugger would receive, and that it comes back to no
// caller when no debugger takes it.
#include "tasks/ThreadNaming.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

namespace tasks {
namespace {

struct SeenRaise {
    DWORD Code;
    DWORD Flags;
    DWORD ParameterCount;
    ULONG_PTR Parameters[4];
};

std::vector<SeenRaise> gSeen;

// Sees every exception first, as a debugger would, and lets it go on.
LONG CALLBACK Watch(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (record.ExceptionCode == 0x406D1388) {
        SeenRaise seen{record.ExceptionCode, record.ExceptionFlags, record.NumberParameters, {}};
        for (DWORD i = 0; i < 4 && i < record.NumberParameters; ++i)
            seen.Parameters[i] = record.ExceptionInformation[i];
        gSeen.push_back(seen);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

class WatchedRaises {
public:
    WatchedRaises() : Handler(AddVectoredExceptionHandler(1, &Watch)) { gSeen.clear(); }
    ~WatchedRaises() { RemoveVectoredExceptionHandler(Handler); }
    WatchedRaises(const WatchedRaises&) = delete;
    WatchedRaises& operator=(const WatchedRaises&) = delete;

private:
    void* Handler;
};

TEST(ThreadNamingTest, RaisesTheNamingExceptionAndSwallowsIt)
{
    static const char kName[] = "tasks.Test";
    struct Case {
        std::uint32_t ThreadId;
    } cases[] = {{kCallingThread}, {GetCurrentThreadId()}, {1234}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ThreadId);
        WatchedRaises watch;
        NameThreadForDebugger(c.ThreadId, kName);  // returns: nothing left the guard
        ASSERT_EQ(gSeen.size(), 1u);
        EXPECT_EQ(gSeen[0].Flags, 0u);
        ASSERT_EQ(gSeen[0].ParameterCount, 4u);
        EXPECT_EQ(gSeen[0].Parameters[0], 0x1000u);
        EXPECT_EQ(gSeen[0].Parameters[1], reinterpret_cast<ULONG_PTR>(kName));
        EXPECT_EQ(gSeen[0].Parameters[2], c.ThreadId);
        EXPECT_EQ(gSeen[0].Parameters[3], 0u);
    }
}

TEST(ThreadNamingTest, NullNameRaisesNothing)
{
    WatchedRaises watch;
    NameThreadForDebugger(kCallingThread, nullptr);
    EXPECT_TRUE(gSeen.empty());
}

}  // namespace
}  // namespace tasks
