// The task lock in mutex mode when the thread that holds it ends without leaving: the native
// mutexes abandon it as the system does, the next entrant takes it over (reported once), and a
// later thread that the system gives the ended owner's identifier is no owner.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "diagnostics/ErrorCodes.h"
#include "platform/Platform.h"
#include "platform/Threads.h"
#include "tasks/TaskLock.h"
#include "tasks/tests/TaskLockFixture.h"

using namespace tasks;

namespace {

// The identifier the ended owner had, and that the system hands to a later thread.
constexpr std::uint32_t kReusedId = 4242;

struct EndedHolderFixture : tasks::testing::TaskLockFixture {
    void SetUp() override
    {
        TaskLockFixture::SetUp();
        Tasks.Trusted = false;
        Tasks.Current = 3;
    }

    // An independent thread with the identifier kReusedId enters the lock and ends holding it.
    static void AThreadEndsHolding(tTaskLock& lock)
    {
        bool entered = false;
        std::thread owner([&] {
            platform::PretendThreadId(kReusedId);
            entered = EnterTaskLock(lock, -1, false, true);
        });
        owner.join();
        ASSERT_TRUE(entered);
        ASSERT_NE(lock.Mutex, nullptr);
    }

    // A thread given the ended owner's identifier tries the lock at once; true when it got it
    // (and it leaves again).
    static bool AThreadWithTheReusedIdEnters(tTaskLock& lock)
    {
        bool entered = false;
        std::thread later([&] {
            platform::PretendThreadId(kReusedId);
            entered = EnterTaskLock(lock, 0, false, false);
            if (entered)
                LeaveTaskLock(lock);
        });
        later.join();
        return entered;
    }
};

}  // namespace

TEST_F(EndedHolderFixture, TheNextEntrantTakesOverTheLockOfAnEndedThreadAndTheEndedOwnersIdIsNoOwner)
{
    struct Row {
        const char* Next;
        bool Task;        // the next entrant is a task (through the task's wait)
        bool ReusedId;    // the next entrant has the ended owner's identifier
        const char* Report;
    };
    const Row rows[] = {
        {"another thread", false, false,
         "Critical section taken over: its holder ended without leaving it. Now held by an independent thread"},
        {"a thread given the ended owner's id", false, true,
         "Critical section taken over: its holder ended without leaving it. Now held by an independent thread"},
        {"a task", true, false,
         "Critical section taken over: its holder ended without leaving it. Now held by task \"task3\"(3)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Next);
        tTaskLock lock;
        Errors.Reports.clear();
        AThreadEndsHolding(lock);

        bool nextEntered = false;
        int levelsWhileHeld = -1;
        bool reusedIdEnteredMeanwhile = true;
        std::thread next([&] {
            if (row.ReusedId)
                platform::PretendThreadId(kReusedId);
            if (row.Task)
                Tasks.TrustedThread = platform::CurrentThreadId();
            Tasks.Trusted = row.Task;
            nextEntered = EnterTaskLock(lock, 0, false, true);
            Tasks.Trusted = false;
            levelsWhileHeld = lock.HeldLevels.load();
            // Held by this thread: a later thread with the ended owner's id must wait its turn.
            reusedIdEnteredMeanwhile = AThreadWithTheReusedIdEnters(lock);
            Tasks.Trusted = row.Task;
            LeaveTaskLock(lock);
            Tasks.Trusted = false;
        });
        next.join();
        EXPECT_TRUE(nextEntered) << "an abandoned mutex counts as entered";
        EXPECT_EQ(levelsWhileHeld, 1) << "the ended owner's level is gone";
        EXPECT_FALSE(reusedIdEnteredMeanwhile) << "an identifier alone recognised the ended owner";
        EXPECT_EQ(Texts(diagnostics::kLockHolderEndedCode), std::vector<std::string>{row.Report});

        EXPECT_EQ(lock.HeldLevels.load(), 0);
        EXPECT_EQ(lock.Owned.Thread.load(), 0u);
        EXPECT_TRUE(AThreadWithTheReusedIdEnters(lock)) << "once the lock is free, it gets it in the ordinary way";
        EXPECT_EQ(Errors.ReportsOf(diagnostics::kLockHolderEndedCode).size(), 1u) << "the take-over is reported once";
    }
}

TEST_F(EndedHolderFixture, ATakeOverWhoseReportRaisesLeavesTheLockFree)
{
    AThreadEndsHolding(Lock);
    Errors.RaiseCodes.insert(diagnostics::kLockHolderEndedCode);
    bool raised = false;
    std::thread next([&] {
        try {
            EnterTaskLock(Lock, 0, false, true);
        } catch (...) {
            raised = true;
        }
    });
    next.join();
    EXPECT_TRUE(raised);
    EXPECT_EQ(Lock.HeldLevels.load(), 0);
    EXPECT_EQ(Lock.Owned.Thread.load(), 0u);
    Errors.RaiseCodes.clear();
    EXPECT_TRUE(AThreadWithTheReusedIdEnters(Lock)) << "the raising entrant gave the mutex back";
    EXPECT_EQ(Errors.ReportsOf(diagnostics::kLockHolderEndedCode).size(), 1u);
}
