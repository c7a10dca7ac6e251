// The baton: one task at a time, first come first served, and the waiting operations that
// hand it over (TaskYield, TaskJoin, TaskAdoptThread); what other threads see meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "hostenv/tasklib32/tests/TaskLibFixture.h"
#include "tests/support/TestThread.h"

namespace tasklib::testing {
namespace {

using testing_support::TestThread;

// Tests how the library passes its baton, the right to run, between tasks. Spawned tasks line up
// for it, and yielding, waiting for a signal or joining lets the next one in. Where the test
// thread is adopted, it is a task too, so spawned tasks stay put until it gives way; elsewhere it
// watches from outside while they run at once. Plain logs and counters are shared without locks
// because the baton orders their use, while data read by outside threads is atomic. Several tests
// expect handles and the switch count to start afresh.
constexpr std::int32_t kGo = 5;

// Several tasks update one counter without a lock, with a plain sleep in the middle of each
// update, and give the baton up in every way the library has.  A second task running during an
// update would lose it; the tasks and a thread outside also check that only one is inside.
TEST_F(TaskLibTest, OneTaskRunsAtATime)
{
    constexpr int kTasks = 4;
    constexpr int kRounds = 30;
    // Plain int on purpose: if two tasks both read 7, both would write 8 and the final total would
    // fall short of 4 * 30 = 120.
    int counter = 0;
    // The task of each update, in a slot of its own, so that a second task running at the same
    // time shows in the checks below rather than in a corrupted heap.
    std::vector<std::int32_t> order(kTasks * kRounds * 2, 0);
    std::atomic<std::size_t> updates{0};
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> wrongHolder{0};
    std::atomic<int> seenFromOutside{0};
    std::atomic<bool> done{false};

    // The tasks wait in line behind the test thread until it joins them.
    std::vector<std::int32_t> tasks{AdoptTestThread()};
    for (int i = 0; i < kTasks; ++i) {
        tasks.push_back(Spawn("counter", [&, i] {
            const std::int32_t self = Lib().GetTaskHandle();
            for (int round = 0; round < kRounds; ++round) {
                // Raises mostInside to now if that is higher. When compare_exchange_weak fails it
                // reloads most, so the loop ends once the stored maximum is at least now, whoever
                // wrote it.
                const int now = ++inside;
                int most = mostInside;
                while (now > most && !mostInside.compare_exchange_weak(most, now)) {
                }
                if (Ctl().TaskGetRunningTask() != self || Lib().IsInTrustedThread() != 1)
                    ++wrongHolder;
                const int seen = counter;
                // Offers the processor to other threads between read and write, so that a second
                // task allowed to run would be likely to break in here. The sleeping task keeps
                // the baton.
                Sleep(0);
                counter = seen + 1;
                const std::size_t slot = updates++;
                // There are 120 updates for 240 slots, so the bound matters only if the tasks run
                // more rounds than they should.
                if (slot < order.size())
                    order[slot] = self;
                --inside;
                SignalRec record = FilledRecord(0);
                // Adding i makes the tasks differ within a round: in round 0, tasks 0 and 3 yield,
                // task 1 polls for a signal and task 2 waits 1 ms for one. Nobody sends
                // kNeverSent, so both waits end without a signal.
                switch ((round + i) % 3) {
                case 0:
                    Ctl().TaskYield();
                    break;
                case 1:
                    Lib().WaitSignal(kNeverSent, &record, 0);
                    break;
                default:
                    Lib().WaitSignal(kNeverSent, &record, 1);
                    break;
                }
            }
        }));
    }
    // Every task, the test thread's among them, may be the one seen running.
    TestThread observer([&] {
        // The observer searches tasks without a lock. That works because the vector is complete
        // before this thread starts and is not changed afterwards.
        while (!done) {
            const std::int32_t running = Lib().GetTaskHandle();
            if (running != 0 && std::find(tasks.begin(), tasks.end(), running) == tasks.end())
                ADD_FAILURE() << "an outside thread sees task " << running << " running";
            if (const int now = inside; now > 1)
                ADD_FAILURE() << "an outside thread sees " << now << " tasks inside";
            ++seenFromOutside;
            Sleep(0);
        }
    });
    // Starts at 1 because entry 0 is the test thread itself, and a task cannot join itself.
    for (std::size_t i = 1; i < tasks.size(); ++i)
        Join(tasks[i]);
    // Set after the last join, so the observer watches for the whole run. It must be joined before
    // the locals it refers to go away.
    done = true;
    observer.Join();

    EXPECT_EQ(counter, kTasks * kRounds) << "updates were lost";
    EXPECT_EQ(mostInside, 1);
    EXPECT_EQ(wrongHolder, 0) << "a task ran without holding the baton";
    EXPECT_GT(seenFromOutside, 0);
    int turns = 0;
    // Counts neighbouring updates made by different tasks. At least 120 / 3 = 40 such changes are
    // required, while four tasks running one after another would give only 3.
    for (std::size_t i = 1; i < updates && i < order.size(); ++i)
        turns += order[i] != order[i - 1] ? 1 : 0;
    EXPECT_GE(turns, kTasks * kRounds / 3) << "the tasks did not take turns";
}

// ---------------------------------------------------------------------------------------------
// First come, first served

TEST_F(TaskLibTest, YieldLetsEveryReadyTaskRunFirst)
{
    std::string log;
    AdoptTestThread();
    // The returned lambda takes name by value, since the parameter is gone by the time the task
    // runs. It logs the small letter before yielding and the capital after, so 'b' gives 'b' and
    // then 'B'.
    const auto twoSteps = [&](char name) {
        return [&log, name, this] {
            log += name;
            Ctl().TaskYield();
            log += static_cast<char>(name - 'a' + 'A');
        };
    };
    Spawn("a", twoSteps('a'));
    Spawn("b", twoSteps('b'));
    const std::int32_t c = Spawn("c", twoSteps('c'));
    log += 't';
    // The line is now a, b, c, t. Each task logs its small letter and yields to the back, so the
    // test thread returns with a, b, c behind it, and joining c lets them log their capitals in
    // that order.
    Ctl().TaskYield();  // in line behind a, b and c
    log += 'T';
    Join(c);  // a and b end before c
    EXPECT_EQ(log, "tabcTABC");
}

TEST_F(TaskLibTest, SignalledTasksRunInTheOrderOfTheirSignals)
{
    // The tasks are created and begin waiting in the order a, b, c. The other orders tell the
    // order of the signals apart from the order of creation or waiting.
    const char* const orders[] = {"abc", "cab", "bca", "acb"};
    const std::int32_t self = AdoptTestThread();
    for (const char* order : orders) {
        std::string log;
        std::int32_t task[3] = {};
        for (char name : std::string("abc")) {
            task[name - 'a'] = Spawn("waiter", [&log, name, this] {
                Lib().WaitSignal(kGo, nullptr, -1);
                log += name;
            });
        }
        // One yield is enough: the test thread goes behind all three tasks, and each of them gives
        // up the baton as soon as it waits.
        Ctl().TaskYield();  // each runs until it waits
        // Taken after the tasks have settled, so a switch caused by SendSignal itself would show
        // as a difference below.
        const std::int32_t switches = Ctl().TaskGetSwitchCount();
        for (const char* name = order; *name != 0; ++name)
            EXPECT_EQ(Lib().SendSignal(task[*name - 'a'], kGo, 0, 0, 0), 1);
        EXPECT_EQ(Ctl().TaskGetSwitchCount(), switches) << "sending switched tasks";
        EXPECT_EQ(Ctl().TaskGetRunningTask(), self);
        EXPECT_EQ(log, "") << "a task ran while the sender held the baton";
        // The joins run from a to c whatever the row. For "cab" the log still reads "cab", because
        // the first join lets the tasks run in the order in which their signals made them ready.
        for (std::int32_t t : task)
            Join(t);
        EXPECT_EQ(log, order);
    }
}

// With nobody else in line, the yielding task goes straight on, and this does not count as a
// switch.
TEST_F(TaskLibTest, YieldWithNobodyReadyKeepsTheBaton)
{
    const std::int32_t self = AdoptTestThread();
    const std::int32_t switches = Ctl().TaskGetSwitchCount();
    Ctl().TaskYield();
    EXPECT_EQ(Ctl().TaskGetSwitchCount(), switches);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), self);
}

// The test thread is not adopted here, so it has no baton to give up. The yield must return
// without counting a switch or making the thread a task.
TEST_F(TaskLibTest, YieldOutsideATaskDoesNothing)
{
    Ctl().TaskYield();
    EXPECT_EQ(Ctl().TaskGetSwitchCount(), 0);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), 0);
}

// ---------------------------------------------------------------------------------------------
// TaskJoin

TEST_F(TaskLibTest, JoinAnswersForEveryKindOfHandle)
{
    const std::int32_t ended = Spawn("ends at once", [] {});
    Join(ended);
    std::atomic<bool> waiting{false};
    const std::int32_t waiter = Spawn("waits", [&] {
        waiting = true;
        Lib().WaitSignal(kGo, nullptr, -1);
    });
    // The flag alone is not enough, because it is set just before WaitSignal. A running task of 0
    // as well shows that the waiter has really given up the baton.
    SleepUntil([&] { return waiting && Ctl().TaskGetRunningTask() == 0; });

    // Timeout is in milliseconds; 0 asks without waiting and -1 waits without limit. A wrong
    // handle must answer 0 at once even with -1, and -2 must not be taken for an endless wait, or
    // the test would hang. The handle waiter + 1 is unused because handles count up and nothing
    // was created after the waiter.
    const struct {
        const char* Name;
        std::int32_t Task;
        std::int32_t Timeout;
        Bool8 Answer;
    } cases[] = {
        {"ended task", ended, -1, 1},
        {"ended task, just asking", ended, 0, 1},
        {"waiting task, just asking", waiter, 0, 0},
        {"waiting task, time-out", waiter, 10, 0},
        {"waiting task, time-out below -1", waiter, -2, 0},
        {"handle never given out", waiter + 1, -1, 0},
        {"handle 0", 0, -1, 0},
        {"negative handle", -1, -1, 0},
        {"most negative handle", INT_MIN, -1, 0},
        {"largest handle", INT_MAX, -1, 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(Ctl().TaskJoin(row.Task, row.Timeout), row.Answer) << row.Name;

    // The waiter has no time limit, so it needs this signal before the endless join below can
    // return.
    EXPECT_EQ(Lib().SendSignal(waiter, kGo, 0, 0, 0), 1);
    EXPECT_EQ(Ctl().TaskJoin(waiter, -1), 1);
}

// A joining task gives the baton up; every task joining the same task wakes when it ends.
TEST_F(TaskLibTest, JoiningTasksWakeWhenTheTaskEnds)
{
    const std::int32_t self = AdoptTestThread();
    // An endless wait for itself could not end, so the call is refused at once, even with -1.
    EXPECT_EQ(Ctl().TaskJoin(self, -1), 0) << "a task cannot wait for its own end";
    EXPECT_EQ(Ctl().TaskJoin(self, 0), 0);

    std::string log;
    const std::int32_t waiter = Spawn("waits", [&] {
        log += 'w';
        Lib().WaitSignal(kGo, nullptr, -1);
        log += 'W';
    });
    const std::int32_t joiner = Spawn("joins", [&] {
        log += 'j';
        log += Ctl().TaskJoin(waiter, -1) == 1 ? 'J' : '?';
    });
    // This join gives up the baton: the waiter logs 'w' and waits, then the joiner logs 'j' and
    // blocks in its own join. The time-out brings the test thread back with 0 while both are still
    // blocked.
    EXPECT_EQ(Ctl().TaskJoin(waiter, 10), 0);
    EXPECT_EQ(log, "wj") << "the joining task kept the baton";
    EXPECT_EQ(Lib().SendSignal(waiter, kGo, 0, 0, 0), 1);
    // Both the test thread and the joiner now wait for the same task. Its end must wake both, and
    // 'J' rather than '?' shows that the joiner got the answer 1.
    EXPECT_EQ(Ctl().TaskJoin(waiter, -1), 1);
    Join(joiner);
    EXPECT_EQ(log, "wjWJ");
}

// ---------------------------------------------------------------------------------------------
// Adopted threads

TEST_F(TaskLibTest, AdoptedThreadIsATaskUntilItLeaves)
{
    const std::int32_t self = Ctl().TaskAdoptThread("adopted");
    ASSERT_NE(self, 0);
    // Adopting again returns the same handle and does not nest: the single TaskLeaveThread below
    // is enough to end the task.
    EXPECT_EQ(Ctl().TaskAdoptThread("again"), self) << "a task thread adopted twice";
    EXPECT_EQ(Lib().GetTaskHandle(), self);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), self);
    EXPECT_EQ(Lib().IsInTrustedThread(), 1);
    const TaskInfo* info = Lib().GetTaskInfo(self);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->ThreadId, GetCurrentThreadId());

    Ctl().TaskLeaveThread();
    // After leaving, the record is gone and the baton is free, so each query answers as it would
    // for a thread that was never a task.
    EXPECT_EQ(Lib().GetTaskInfo(self), nullptr);
    EXPECT_EQ(Lib().GetTaskHandle(), 0);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), 0);
    EXPECT_EQ(Lib().IsInTrustedThread(), 0);
    Ctl().TaskLeaveThread();  // no task any more: ignored

    const std::int32_t next = Ctl().TaskAdoptThread("adopted again");
    // The new adoption gets a higher handle, so the old one cannot come to mean a different task.
    EXPECT_GT(next, self);
    Ctl().TaskLeaveThread();
}

// The library keeps each task's thread's task in a thread-local slot of its own; when the
// process has no slot left as the library starts, it finds the caller's task by its thread
// identifier instead, and every question answers the same.
TEST_F(TaskLibTest, WithoutAThreadSlotLeftTheQuestionsAnswerTheSame)
{
    std::vector<DWORD> taken;
    for (DWORD slot = 0; taken.size() < 4096 && (slot = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        taken.push_back(slot);
    const std::int32_t before = Lib().GetTaskHandle();  // the scheduler starts now, with no slot
    for (const DWORD slot : taken)
        TlsFree(slot);
    EXPECT_EQ(before, 0);

    std::atomic<bool> asked{false};
    std::atomic<bool> release{false};
    std::atomic<std::int32_t> ownHandle{0};
    std::atomic<int> trustedInside{-1};
    const std::int32_t task = Spawn("asker", [&] {
        ownHandle = Lib().GetTaskHandle();
        trustedInside = Lib().IsInTrustedThread();
        asked = true;
        SleepUntil([&] { return release.load(); });
    });
    SleepUntil([&] { return asked.load(); });
    EXPECT_EQ(ownHandle, task);
    EXPECT_EQ(trustedInside, 1);
    EXPECT_EQ(Lib().GetTaskHandle(), task) << "outside: the holder";
    EXPECT_EQ(Lib().IsInTrustedThread(), 0) << "outside";
    release = true;
    Join(task);

    const std::int32_t self = Ctl().TaskAdoptThread("adopted");
    ASSERT_NE(self, 0);
    EXPECT_EQ(Lib().GetTaskHandle(), self);
    EXPECT_EQ(Lib().IsInTrustedThread(), 1);
    Ctl().TaskLeaveThread();
    EXPECT_EQ(Lib().GetTaskHandle(), 0);
    EXPECT_EQ(Lib().IsInTrustedThread(), 0);
}

TEST_F(TaskLibTest, OnlyAnAdoptedThreadLeaves)
{
    std::atomic<bool> stillTask{false};
    const std::int32_t task = Spawn("created", [&] {
        Ctl().TaskLeaveThread();  // a created task ends when its code returns, not before
        // Checked from inside the task, right after the ignored call: the record must still exist
        // and the thread must still hold the baton.
        stillTask = Lib().GetTaskInfo(Lib().GetTaskHandle()) != nullptr && Lib().IsInTrustedThread() == 1;
    });
    Join(task);
    EXPECT_TRUE(stillTask);
}

TEST_F(TaskLibTest, AdoptWaitsInLineForTheBaton)
{
    // Needs no lock: the holder and the adopter each write while holding the baton, and the test
    // thread reads after both have ended.
    std::vector<std::string> log;
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    const std::int32_t holder = Spawn("holder", [&] {
        holding = true;
        // Waiting in SleepUntil is not a library wait, so the holder keeps the baton and the
        // adopter cannot get in until release is set.
        SleepUntil([&] { return release.load(); });
        log.push_back("holder ends");
    });
    SleepUntil([&] { return holding.load(); });
    TestThread adopter([&] {
        // A refused adoption logs nothing, and the comparison at the end then fails.
        if (Ctl().TaskAdoptThread("adopter") == 0)
            return;
        log.push_back("adopted");
        Ctl().TaskLeaveThread();
    });
    ASSERT_TRUE(adopter.Started());
    // The adopter's task exists as soon as it is in line.
    SleepUntil([&] { return Lib().GetTaskInfo(holder + 1) != nullptr; });
    EXPECT_EQ(Ctl().TaskGetRunningTask(), holder);
    release = true;
    adopter.Join();
    Join(holder);
    EXPECT_EQ(log, (std::vector<std::string>{"holder ends", "adopted"}));
}

// ---------------------------------------------------------------------------------------------
// What threads outside the tasks see

TEST_F(TaskLibTest, OtherThreadsSeeTheBatonHolder)
{
    EXPECT_EQ(Lib().GetTaskHandle(), 0) << "no task exists yet";
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    std::atomic<bool> waiting{false};
    std::atomic<std::int32_t> ownHandle{0};
    // Starts at -1, which is neither answer, so a task that did not get this far cannot pass for
    // one that answered 0.
    std::atomic<int> trustedInside{-1};
    const std::int32_t task = Spawn("holder", [&] {
        holding = true;
        SleepUntil([&] { return release.load(); });
        ownHandle = Lib().GetTaskHandle();
        trustedInside = Lib().IsInTrustedThread();
        waiting = true;
        Lib().WaitSignal(kGo, nullptr, -1);
    });
    SleepUntil([&] { return holding.load(); });
    // From a thread that is no task, GetTaskHandle names the task holding the baton, while
    // IsInTrustedThread answers for the calling thread and so gives 0.
    EXPECT_EQ(Lib().GetTaskHandle(), task);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), task);
    EXPECT_EQ(Lib().IsInTrustedThread(), 0);
    const TaskInfo* info = Lib().GetTaskInfo(task);
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->ThreadId, GetCurrentThreadId()) << "the record names the asking thread";

    release = true;
    // The baton must be free as well as the flag set; otherwise the handle could still be the
    // task's when it is checked below.
    SleepUntil([&] { return waiting && Ctl().TaskGetRunningTask() == 0; });
    EXPECT_EQ(ownHandle, task);
    EXPECT_EQ(trustedInside, 1);
    // A waiting task keeps its record but not the baton, so the outside view falls back to 0
    // although the task still exists.
    EXPECT_EQ(Lib().GetTaskHandle(), 0) << "the waiting task does not hold the baton";
    EXPECT_NE(Lib().GetTaskInfo(task), nullptr) << "a waiting task still exists";
    EXPECT_EQ(Lib().SendSignal(task, kGo, 0, 0, 0), 1);
    Join(task);
    EXPECT_EQ(Lib().GetTaskHandle(), 0);
}

// ---------------------------------------------------------------------------------------------
// Handles

TEST_F(TaskLibTest, HandlesCountUpFromOneAndAreNeverReused)
{
    // Created and adopted tasks draw from one counter: the handles here are 1, 2, 3 for the
    // adopted thread and 4. Each task has ended before the next begins, so a reused handle would
    // show at once.
    const std::int32_t first = Spawn("first", [] {});
    EXPECT_EQ(first, 1);
    Join(first);
    const std::int32_t second = Spawn("second", [] {});
    Join(second);
    const std::int32_t adopted = Ctl().TaskAdoptThread("adopted");
    Ctl().TaskLeaveThread();
    const std::int32_t third = Spawn("third", [] {});
    Join(third);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(adopted, second + 1);
    EXPECT_EQ(third, adopted + 1);
}

TEST_F(TaskLibTest, CreateWithoutCodeIsRefused)
{
    // The answer 0 stands for no task, and no task may be left running behind it.
    EXPECT_EQ(Ctl().TaskCreate("no code", nullptr, nullptr), 0);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), 0);
}

}  // namespace
}  // namespace tasklib::testing
