// Host libraries and hosts that raise a structured exception while a printer is in use, through
// the exports of the probe build of the driver with the real task and error libraries: the
// exception reaches the host unchanged, and afterwards the same printer works from every task
// and thread, with nothing of its lock left held (no queue entry, no kept mutex, no bracket).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/driver/ProbePrinterFixture.h"
#include "tests/support/NoAccessTail.h"
#include "tests/support/TestThread.h"

using namespace testhost;

namespace {

namespace tc = tasklib::control;
namespace fc = faultlib::control;

constexpr DWORD kJoinLimit = 15000;
constexpr DWORD kHolderStart = 60;  // ms for the holder to be inside the lock

enum class Mode { Queue, Mutex };
enum class Library { Tasks, Errors };
enum class Party { Holder, Waiter, AnyThread };

// One way for a host library to raise while the printer is busy.
struct Fault {
    const char* Why;
    Mode LockMode;
    Library Raiser;
    const char* Function;
    std::int32_t When;
    Party ArmedFor;
    std::int32_t ReportCode;  // the error library's filter
    Party Sees;               // who gets the exception (AnyThread: nobody, it is absorbed)
};

// What one printing party saw.
struct Outcome {
    bool Printed = false;
    DriverException Caught;
    std::int32_t DepthAfter = -1;  // the party's protocol-stack depth after the call
};

struct DriverFaultsFixture : ProbePrinterFixture {
    // Nothing stays armed for the next case.
    void TearDown() override
    {
        Tasks.RaiseIn(nullptr, 0, 0, 0);
        Errors.RaiseIn(nullptr, 0, 0, 0);
        ProbePrinterFixture::TearDown();
    }

    // Prints under the guard and notes what came back, and the caller's bracket depth.
    void PrintAndNote(const char* word, Outcome& outcome)
    {
        outcome.Caught = Catch([&] { outcome.Printed = Print(word); });
        outcome.DepthAfter = Errors.ProtocolDepth();
    }
    void Arm(const Fault& fault, std::int32_t task)
    {
        if (fault.Raiser == Library::Tasks)
            Tasks.RaiseIn(fault.Function, task, fault.When, 1);
        else
            Errors.RaiseIn(fault.Function, fault.ReportCode, fault.When, 1);
    }
    // The printer afterwards: a task and this (independent) thread print, the status shows the
    // lock held once (by the status call itself), no task queued, no mutex kept for a task.
    void ExpectThePrinterWorks()
    {
        bool taskPrinted = false;
        std::function<void()> later = [&] { taskPrinted = Print("NOTE"); };
        const std::int32_t task = Tasks.Start("later", later);
        ASSERT_NE(task, 0);
        ASSERT_TRUE(Tasks.Join(task, kJoinLimit)) << "a task blocks on the printer";
        EXPECT_TRUE(taskPrinted);
        EXPECT_TRUE(Print("NOTE"));
        const std::vector<std::uint8_t> status = Status();
        EXPECT_EQ(status[8], 1) << "lock depth seen inside GetStatus";
        EXPECT_EQ(status[9], 0) << "tasks left in the queue";
        EXPECT_EQ(status[10], 0) << "a mutex still kept for a task";
        EXPECT_EQ(Errors.ProtocolDepth(), 0);
    }
    static std::uint32_t CodeOf(const Fault& fault)
    {
        return fault.Raiser == Library::Tasks ? tc::kTaskLibRaiseCode : fc::kFaultlibRaiseCode;
    }
    static void ExpectRaised(const Outcome& outcome, const Fault& fault, const char* who)
    {
        SCOPED_TRACE(who);
        ASSERT_TRUE(outcome.Caught.Raised);
        EXPECT_EQ(outcome.Caught.Record.Code, CodeOf(fault)) << "the library's exception, unchanged";
        EXPECT_EQ(outcome.Caught.Record.Flags & 1u, 1u);
        EXPECT_EQ(outcome.Caught.Record.ParameterCount, 1u);
        EXPECT_EQ(outcome.DepthAfter, 0) << "the bracket was left";
    }
    static void ExpectPrinted(const Outcome& outcome, const char* who)
    {
        SCOPED_TRACE(who);
        EXPECT_FALSE(outcome.Caught.Raised) << std::hex << outcome.Caught.Record.Code;
        EXPECT_TRUE(outcome.Printed);
        EXPECT_EQ(outcome.DepthAfter, 0);
    }
};

}  // namespace

TEST_F(DriverFaultsFixture, AHostLibraryRaisingWhileAPrinterIsBusyCostsNoTaskItsPrinter)
{
    // The holder keeps the printer for 200 ms ("SLEEP": a task-aware sleep inside the lock, a
    // task in queue mode, an independent thread in mutex mode); the waiter, a task, prints
    // behind it, and a third party behind the waiter.  The fault is armed by the party itself,
    // right before its print, for its own task (or any thread).
    const Fault faults[] = {
        {"the waiter's hand-over wait raises", Mode::Queue, Library::Tasks, "WaitSignal", tc::kRaiseOnEntry,
         Party::Waiter, 0, Party::Waiter},
        {"the hand-over reached the waiter, then its wait raised", Mode::Queue, Library::Tasks, "WaitSignal",
         tc::kRaiseOnReturn, Party::Waiter, 0, Party::Waiter},
        {"naming the tasks for the wait report raises", Mode::Queue, Library::Tasks, "GetTaskInfo",
         tc::kRaiseOnEntry, Party::Waiter, 0, Party::Waiter},
        {"dropping stale hand-overs raises once the waiter owns the lock", Mode::Queue, Library::Tasks,
         "RemoveSignals", tc::kRaiseOnEntry, Party::Waiter, 0, Party::Waiter},
        {"the holder's hand-over signal raises before it is queued", Mode::Queue, Library::Tasks, "SendSignal",
         tc::kRaiseOnEntry, Party::Holder, 0, Party::Holder},
        {"the holder's hand-over signal raises after it is queued", Mode::Queue, Library::Tasks, "SendSignal",
         tc::kRaiseOnReturn, Party::Holder, 0, Party::Holder},
        {"the holder's sleep in the lock raises", Mode::Queue, Library::Tasks, "WaitSignal", tc::kRaiseOnEntry,
         Party::Holder, 0, Party::Holder},
        {"the holder's sleep time query raises", Mode::Queue, Library::Tasks, "GetSystemSleepTime",
         tc::kRaiseOnEntry, Party::Holder, 0, Party::Holder},
        {"the wait report raises in the error library", Mode::Queue, Library::Errors, "ProcessFormatErrorRec",
         fc::kRaiseOnEntry, Party::Waiter, 2, Party::Waiter},
        {"the holder's no-switch report (140) before its sleep raises", Mode::Queue, Library::Errors,
         "ProcessErrorRec", fc::kRaiseOnEntry, Party::Holder, 140, Party::Holder},
        {"the waiter's bracket raises as it is entered", Mode::Queue, Library::Errors, "EnterProtocolStack",
         fc::kRaiseOnEntry, Party::Waiter, fc::kAnyReportCode, Party::Waiter},
        {"the waiter's bracket raises as it is left, with the lock won", Mode::Queue, Library::Errors,
         "LeaveProtocolStack", fc::kRaiseOnReturn, Party::Waiter, fc::kAnyReportCode, Party::Waiter},

        {"the task's wait for the mutex raises", Mode::Mutex, Library::Tasks, "WaitSignal", tc::kRaiseOnEntry,
         Party::Waiter, 0, Party::Waiter},
        {"the mutex was kept for the task, then its wait raised", Mode::Mutex, Library::Tasks, "WaitSignal",
         tc::kRaiseOnReturn, Party::Waiter, 0, Party::Waiter},
        {"handing the wait to the wait thread raises", Mode::Mutex, Library::Tasks, "RemoveSignals",
         tc::kRaiseOnEntry, Party::Waiter, 0, Party::Waiter},
        {"the wait thread's answer raises once and is sent again", Mode::Mutex, Library::Tasks, "SendSignal",
         tc::kRaiseOnEntry, Party::AnyThread, 0, Party::AnyThread},
        {"the task's bracket raises as it is entered", Mode::Mutex, Library::Errors, "EnterProtocolStack",
         fc::kRaiseOnEntry, Party::Waiter, fc::kAnyReportCode, Party::Waiter},
        {"the task's bracket raises as it is left, with the mutex kept", Mode::Mutex, Library::Errors,
         "LeaveProtocolStack", fc::kRaiseOnReturn, Party::Waiter, fc::kAnyReportCode, Party::Waiter},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.Why);
        TearDown();
        SetUp();
        if (fault.LockMode == Mode::Mutex) {
            ASSERT_TRUE(Print("NOTE")) << "an independent thread switches the lock to its mutex";
        }

        Outcome holder, waiter, third;
        auto armFor = [&](Party party) {
            if (fault.ArmedFor == party)
                Arm(fault, party == Party::AnyThread ? 0 : Tasks.GetTaskHandle());
        };
        // With task switches forbidden, a task's sleep reports 140 (and goes ahead).
        const bool noSwitch = std::string(fault.Function) == "ProcessErrorRec";
        std::function<void()> holderBody = [&] {
            armFor(Party::Holder);
            Tasks.SetNoSwitchMode(ToBool8(noSwitch));
            PrintAndNote("SLEEP", holder);
            Tasks.SetNoSwitchMode(0);
        };
        std::function<void()> waiterBody = [&] {
            armFor(Party::Waiter);
            armFor(Party::AnyThread);
            PrintAndNote("NOTE", waiter);
        };
        std::function<void()> thirdBody = [&] { PrintAndNote("NOTE", third); };

        std::optional<testing_support::TestThread> holderThread;
        std::int32_t holderTask = 0;
        if (fault.LockMode == Mode::Queue)
            holderTask = Tasks.Start("holder", holderBody);
        else
            holderThread.emplace(holderBody);
        Sleep(kHolderStart);
        const std::int32_t waiterTask = Tasks.Start("waiter", waiterBody);
        Sleep(kHolderStart / 2);
        const std::int32_t thirdTask = Tasks.Start("third", thirdBody);
        ASSERT_NE(waiterTask, 0);
        ASSERT_NE(thirdTask, 0);

        if (holderThread) {
            EXPECT_TRUE(holderThread->JoinWithin(kJoinLimit)) << "the holder blocks";
        } else {
            EXPECT_TRUE(Tasks.Join(holderTask, kJoinLimit)) << "the holder blocks";
        }
        ASSERT_TRUE(Tasks.Join(waiterTask, kJoinLimit)) << "the waiter blocks";
        ASSERT_TRUE(Tasks.Join(thirdTask, kJoinLimit)) << "the party behind the waiter blocks";

        const std::int32_t raised = fault.Raiser == Library::Tasks ? Tasks.RaiseCount() : Errors.RaiseCount();
        EXPECT_EQ(raised, 1) << "the fault happened once";
        if (fault.Sees == Party::Holder)
            ExpectRaised(holder, fault, "holder");
        else
            ExpectPrinted(holder, "holder");
        if (fault.Sees == Party::Waiter)
            ExpectRaised(waiter, fault, "waiter");
        else
            ExpectPrinted(waiter, "waiter");
        ExpectPrinted(third, "third");
        ExpectThePrinterWorks();
    }
}

TEST_F(DriverFaultsFixture, AHostBufferOrRecordShorterThanItsLengthCostsTheHostNoPrinter)
{
    // The host's data ends exactly where memory it may not touch begins.
    const testing_support::NoAccessTail memory;
    ASSERT_TRUE(memory.Made());
    std::uint8_t* word = memory.Last(4);
    std::memcpy(word, "NOTE", 4);
    auto* record = reinterpret_cast<StatusRecord*>(memory.Last(8));
    record->Size = 16;  // eight bytes more than there are

    struct Row {
        const char* Why;
        std::function<void()> Call;
    };
    const Row rows[] = {
        {"a print buffer 4 bytes longer than its memory",
         [&] { Driver.PrintingWithRes(Printer, word, 8); }},
        {"a status record whose Size reaches past its memory",
         [&] { Driver.GetStatus(Printer, record); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        const DriverException caught = Catch(row.Call);
        ASSERT_TRUE(caught.Raised);
        EXPECT_EQ(caught.Record.Code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
        // Another thread, and this one, print at once: the printer's lock was left.
        bool otherPrinted = false;
        testing_support::TestThread other([&] { otherPrinted = Print("NOTE"); });
        ASSERT_TRUE(other.JoinWithin(kJoinLimit)) << "another thread blocks on the printer";
        EXPECT_TRUE(otherPrinted);
        EXPECT_EQ(Status()[8], 1);
        EXPECT_EQ(Errors.ProtocolDepth(), 0);
    }
    EXPECT_TRUE(Driver.PrintingWithRes(Printer, word, 4)) << "the same buffer with its true length prints";
}
