// A task whose thread ends inside a call on a printer in mutex mode, through the exports of the
// probe build of the driver with the real task and error libraries: the printer answers the
// next thread and task at once, the take-over is reported once, and nothing of the ended task
// stays in the lock.  A program of its own: the ended task's thread never gives back its
// reference to the task library, and the library keeps the task as waiting.
//
// It prints the time from the call that ends the task's thread to the end of the next call on
// the printer (a thread that already waits for it), against one call on a free printer in the
// same run, and how long Done then takes beside the call that the ended task never left.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/driver/ProbePrinterFixture.h"
#include "tests/support/TestThread.h"
#include "tests/support/Timing.h"

using namespace testhost;

namespace {

constexpr DWORD kJoinLimit = 15000;
constexpr DWORD kSettle = 60;  // ms for a party to be inside its wait

// A party that stays blocked on the printer can neither be joined nor left behind (it uses this
// test's locals): the program ends at once with the failure, rather than at its time limit.
void FailForGood(const char* what)
{
    ADD_FAILURE() << what;
    std::fprintf(stderr, "FAILED: %s\n", what);
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), 1);
}

struct HolderEndFixture : ProbePrinterFixture {
    // Waits until the probe has reported that it parks (the task then sleeps in the task
    // library inside the printer's lock).
    bool AwaitParked()
    {
        for (int round = 0; round < 500; ++round) {
            if (!ReportTexts(52).empty() && ReportTexts(52).back() == "Probe 1 parks.") {
                Sleep(kSettle);
                return true;
            }
            Sleep(10);
        }
        return false;
    }
    // One call on the free printer from a new thread, in ms.
    double OneCallOnAFreePrinter()
    {
        double took = 0;
        testing_support::TestThread caller([&] {
            const double start = testing_support::CounterMilliseconds();
            EXPECT_TRUE(Print("NOTE"));
            took = testing_support::CounterMilliseconds() - start;
        });
        caller.Join();
        return took;
    }
};

}  // namespace

TEST_F(HolderEndFixture, ATaskWhoseThreadEndsInsideACallCostsNobodyThePrinter)
{
    struct Row {
        const char* Why;
        bool Contended;  // a thread holds the printer as the task comes: a wait thread keeps the
                         // mutex for the task; else the task's own thread owns it
    };
    const Row rows[] = {
        {"a wait thread keeps the printer's mutex for the task", true},
        {"the task's own thread owns the printer's mutex", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        TearDown();
        SetUp();
        ASSERT_TRUE(Print("NOTE")) << "this independent thread switches the lock to its mutex";

        std::optional<testing_support::TestThread> holder;
        if (row.Contended) {
            holder.emplace([&] { EXPECT_TRUE(Print("SLEEP")); });
            Sleep(kSettle);
        }
        HANDLE taskThread = nullptr;
        std::function<void()> ending = [&] {
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &taskThread, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
            Print("PARK");
        };
        ASSERT_NE(Tasks.Start("ending", ending), 0);
        ASSERT_TRUE(AwaitParked());
        if (holder) {
            ASSERT_TRUE(holder->JoinWithin(kJoinLimit));
        }
        ASSERT_NE(taskThread, nullptr);

        // A thread that waits for the printer meanwhile; then the task's thread is ended there.
        bool nextPrinted = false;
        double nextDone = 0;
        testing_support::TestThread next([&] {
            nextPrinted = Print("NOTE");
            nextDone = testing_support::CounterMilliseconds();
        });
        Sleep(kSettle);
        const double ended = testing_support::CounterMilliseconds();
        TerminateThread(taskThread, 1);
        ASSERT_EQ(WaitForSingleObject(taskThread, kJoinLimit), static_cast<DWORD>(WAIT_OBJECT_0));
        CloseHandle(taskThread);
        if (!next.JoinWithin(kJoinLimit))
            FailForGood("the printer stayed with the ended task: the next call waits for good");
        EXPECT_TRUE(nextPrinted);

        bool taskPrinted = false;
        std::function<void()> later = [&] { taskPrinted = Print("NOTE"); };
        const std::int32_t laterTask = Tasks.Start("later", later);
        ASSERT_NE(laterTask, 0);
        ASSERT_TRUE(Tasks.Join(laterTask, kJoinLimit)) << "a task blocks on the printer";
        EXPECT_TRUE(taskPrinted);

        const std::vector<std::uint8_t> status = Status();
        EXPECT_EQ(status[8], 1) << "lock depth seen inside GetStatus: the ended task's level is gone";
        EXPECT_EQ(status[9], 0) << "tasks left in the queue";
        EXPECT_EQ(status[10], 0) << "a mutex still kept for a task";
        EXPECT_EQ(ReportTexts(149), std::vector<std::string>{"Critical section taken over: its holder ended without "
                                                             "leaving it. Now held by an independent thread"});
        const double baseline = OneCallOnAFreePrinter();
        std::printf("[ figure   ] %s: from ending its thread to the next call's end %.3f ms; one call on a free "
                    "printer %.3f ms (%.1fx)\n",
                    row.Why, nextDone - ended, baseline, baseline > 0 ? (nextDone - ended) / baseline : 0.0);

        // The ended task's call never left: Done must not wait for it for good, and the
        // printer opens again.
        double closeTook = 0;
        testing_support::TestThread closer([&] {
            const double start = testing_support::CounterMilliseconds();
            Driver.Done(Printer);
            closeTook = testing_support::CounterMilliseconds() - start;
        });
        if (!closer.JoinWithin(kJoinLimit))
            FailForGood("Done waits for good for the call of the ended task");
        std::printf("[ figure   ] %s: Done beside the ended task's call %.1f ms\n", row.Why, closeTook);
        Printer = Driver.InitPrinter(1);
        EXPECT_EQ(Printer, 1) << "the printer opens again";
        EXPECT_TRUE(Print("NOTE"));
    }
}
