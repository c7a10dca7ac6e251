// Printers shared by tasks of the task library and by independent threads, through the
// exports of the probe build of the driver.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/driver/ProbePrinterFixture.h"

using namespace testhost;

namespace {

using DriverTasksFixture = ProbePrinterFixture;

}  // namespace

TEST_F(DriverTasksFixture, ASecondTaskQueuesUntilTheFirstHandsTheLockOver)
{
    bool firstOk = false, secondOk = false;
    std::function<void()> first = [&] { firstOk = Print("SLEEP"); };
    std::function<void()> second = [&] { secondOk = Print("NOTE"); };
    const std::int32_t a = Tasks.Start("first", first);
    const std::int32_t b = Tasks.Start("second", second);
    ASSERT_NE(a, 0);
    ASSERT_NE(b, 0);
    ASSERT_TRUE(Tasks.Join(a, 10000));
    ASSERT_TRUE(Tasks.Join(b, 10000));
    EXPECT_TRUE(firstOk);
    EXPECT_TRUE(secondOk);
    // The sleeping task kept the lock: the other one waited and ran after it.
    EXPECT_EQ(ReportTexts(52), (std::vector<std::string>{"Probe 1 slept.", "Probe 1 note."}));
    EXPECT_EQ(ReportTexts(2), std::vector<std::string>{"Critical section waiting. Locked by task \"first\"(" +
                                                       std::to_string(a) + "). Waiting task \"second\"(" +
                                                       std::to_string(b) + ")"});
    EXPECT_EQ(Errors.ProtocolDepth(), 0);
}

TEST_F(DriverTasksFixture, AnIndependentThreadWaitsForTheQueueThenTasksUseTheMutex)
{
    bool sleptOk = false, laterOk = false;
    std::function<void()> sleeper = [&] { sleptOk = Print("SLEEP"); };
    const std::int32_t a = Tasks.Start("sleeper", sleeper);
    Sleep(50);  // the task holds the lock and sleeps in it
    EXPECT_TRUE(Print("NOTE")) << "this thread is independent: it switches the lock to its mutex";
    ASSERT_TRUE(Tasks.Join(a, 10000));
    EXPECT_TRUE(sleptOk);
    std::function<void()> later = [&] { laterOk = Print("NOTE"); };
    const std::int32_t b = Tasks.Start("later", later);
    ASSERT_TRUE(Tasks.Join(b, 10000));
    EXPECT_TRUE(laterOk) << "a task after the switch passes through the mutex";
    EXPECT_EQ(ReportTexts(52), (std::vector<std::string>{"Probe 1 slept.", "Probe 1 note.", "Probe 1 note."}));
}
