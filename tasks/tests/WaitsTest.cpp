// InTrustedThread's rules, the no-switch guard and the choices of TaskSleep.
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "tasks/Waits.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tests/support/FakeTaskLibrary.h"

using namespace tasks;
using testing_support::FakeErrorLibrary;
using testing_support::FakeTaskLibrary;

// The constructor argument decides whether the fake library offers its own IsInTrustedThread,
// which true does.
TEST(InTrustedThread, TheLibrarysOwnAnswerWinsWhenItHasOne)
{
    FakeTaskLibrary lib(true);
    lib.Trusted = true;
    EXPECT_TRUE(InTrustedThread());
    lib.Trusted = false;
    // By the task record alone this thread would count as trusted, so the false answer below can
    // only come from the library.
    lib.AddTask(1, "main", platform::CurrentThreadId());
    EXPECT_FALSE(InTrustedThread());
}

// Without that export the current task's record must name the calling thread. A thread id of 0 is
// accepted for task 0 only, and a missing record means an independent thread.
TEST(InTrustedThread, WithoutTheExportTheTaskRecordDecides)
{
    FakeTaskLibrary lib(false);
    const std::uint32_t self = platform::CurrentThreadId();
    struct Row { std::int32_t Current; bool Record; std::uint32_t ThreadId; bool Trusted; const char* Why; };
    const Row rows[] = {
        {5, true, self, true, "the current task runs on this thread"},
        {5, true, self + 1, false, "the current task runs elsewhere"},
        {0, true, 0, true, "task 0 without a thread yet"},
        {5, true, 0, false, "a task other than 0 without a thread"},
        {5, false, 0, false, "no record: an independent thread"},
    };
    for (const Row& row : rows) {
        // Records of earlier rows must go, or the last row would find task 5 after all.
        lib.Infos.clear();
        lib.Current = row.Current;
        if (row.Record)
            lib.AddTask(row.Current, "t", row.ThreadId);
        EXPECT_EQ(InTrustedThread(), row.Trusted) << row.Why;
    }
}

// NoSwitch alone is reported as error 140; while InitializeFinalize is set as well, the same state
// is allowed and stays silent.
TEST(CheckNoSwitchMode, ReportsOnlyOutsideStartUpAndShutDown)
{
    FakeErrorLibrary errors;
    FakeTaskLibrary lib;
    struct Row { bool NoSwitch, InitFinal, Reports; };
    for (const Row row : {Row{false, false, false}, Row{true, false, true}, Row{true, true, false}}) {
        errors.Reports.clear();
        lib.NoSwitch = row.NoSwitch;
        lib.InitializeFinalize = row.InitFinal;
        CheckNoSwitchMode();
        ASSERT_EQ(errors.Reports.size(), row.Reports ? 1u : 0u);
        if (row.Reports) {
            EXPECT_EQ(errors.Reports[0].Record.ErrorCode, 140);
            EXPECT_EQ(errors.Reports[0].Text, "Try to switch tasks in \"NoSwitch\" mode.");
        }
    }
    // The wait goes ahead after the report.
    lib.NoSwitch = true;
    lib.InitializeFinalize = false;
    SignalRec record{};
    // The guard only reports: the wait for code 33 must still reach the library.
    TaskWaitSignal(33, record, 5);
    ASSERT_EQ(lib.Waits.size(), 1u);
    EXPECT_EQ(lib.Waits[0].Code, 33);
}

// With a system sleep of 20, a task's 50 ms is still short and 51 ms becomes a signal wait. With a
// system sleep of 0 even 30 ms waits for a signal, while a thread that is no task never does,
// whatever the length.
TEST(TaskSleep, ShortSleepsBlockBrieflyAndLongOnesWaitForASignal)
{
    FakeErrorLibrary errors;
    FakeTaskLibrary lib;
    struct Row { bool Task; std::uint32_t SystemSleep; std::uint32_t Ms; bool SignalWait; std::int32_t Timeout; };
    const Row rows[] = {
        {true, 20, 30, false, 0}, {true, 20, 50, false, 0}, {true, 20, 51, true, 51},
        {true, 0, 30, true, 30}, {false, 20, 60, false, 0}, {true, 5, 0, false, 0},
        // The library's time-out is signed: beyond 2^31 - 1 ms a sleep has no limit.
        {true, 20, 0x7FFFFFFFu, true, 0x7FFFFFFF}, {true, 20, 0x80000000u, true, -1},
        {true, 20, 0xFFFFFFFFu, true, -1},
    };
    for (const Row& row : rows) {
        lib.Waits.clear();
        lib.Trusted = row.Task;
        lib.SystemSleep = row.SystemSleep;
        TaskSleep(row.Ms);
        // An empty list means the sleep did not go through WaitSignal; how long it blocked is not
        // measured.
        ASSERT_EQ(lib.Waits.size(), row.SignalWait ? 1u : 0u) << row.Ms << " ms, system " << row.SystemSleep;
        if (row.SignalWait) {
            EXPECT_EQ(lib.Waits[0].Code, 2147483647);
            EXPECT_EQ(lib.Waits[0].Timeout, row.Timeout) << row.Ms << " ms";
        }
    }
}
