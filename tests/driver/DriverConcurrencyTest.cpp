// One printer opened, used and closed from many threads and tasks at once, through the exports
// of the concurrency test library (tests/driver/ConcurrencyModel.cpp): no call may reach a
// device that is gone, and no device number may be open twice.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/driver/DriverHost.h"
#include "tests/driver/TaskHost.h"

using namespace testhost;
namespace rule = faultlib::control;

namespace {

constexpr std::int32_t kNumber = 1;
constexpr std::int32_t kIllegalHandle = 3654;
constexpr std::int32_t kTwiceOpen = 3701;
constexpr std::int32_t kUsedAfterClose = 3702;

struct ConcurrencyFixture : ::testing::Test {
    ErrorLibraryControl Errors;
    TaskLibraryControl Tasks;
    DriverExports Driver;

    void SetUp() override
    {
        ASSERT_TRUE(Errors.Load());
        ASSERT_TRUE(Tasks.Load());
        Errors.Reset();
        Errors.SetErrorFile("");
        // Every invalid handle, every second device of one number and every call on a
        // destroyed device arrives as the driver's structured exception with its code.
        for (const std::int32_t code : {kIllegalHandle, kTwiceOpen, kUsedAfterClose})
            Errors.SetRule(code, rule::kRuleRaise);
        ASSERT_TRUE(Driver.Load("sp298conc.dll"));
    }
    void TearDown() override
    {
        Driver.Free();
        Tasks.Free();
        Errors.Free();
    }

    bool Print(std::int32_t handle, const char* word) const
    {
        return Driver.PrintingWithRes(handle, reinterpret_cast<const std::uint8_t*>(word),
                                      static_cast<std::int32_t>(std::strlen(word))) != 0;
    }
    std::vector<std::string> Events() const { return Errors.Texts(52); }
};

// Runs body on an independent thread.
class Thread {
public:
    explicit Thread(std::function<void()> body) : Body(std::move(body))
    {
        Handle = CreateThread(nullptr, 0, &Thread::Run, this, 0, nullptr);
    }
    ~Thread() { Join(); }
    bool Started() const { return Handle != nullptr; }
    void Join()
    {
        if (Handle == nullptr)
            return;
        WaitForSingleObject(Handle, INFINITE);
        CloseHandle(Handle);
        Handle = nullptr;
    }

private:
    static DWORD WINAPI Run(void* self)
    {
        static_cast<Thread*>(self)->Body();
        return 0;
    }
    std::function<void()> Body;
    HANDLE Handle = nullptr;
};

// The answers one thread or task got.
struct Tally {
    int Calls = 0;
    int Handles = 0;
    int Failed = 0;   // InitPrinter answered -1
    int Invalid = 0;  // 3654
    // Prints answered false: the model's prints answer true, so these are prints that found
    // their printer Busy and saw it closed while they idled (false without a report).
    int ClosedWhileBusy = 0;
    std::vector<std::string> Wrong;
};

enum class Op { Init, Done, Print, PrintBusy, Printing, DoneInsidePrint, Status, Drawer, Cancel };

// The rounds of one party: each round one operation on its last handle (or on handle 1 or 2),
// picked by a small generator from seed.  Every answer must be a handle, -1, a true print (or
// a false one from a busy wait that saw the printer closed), a filled status or the
// invalid-handle report.
void Hammer(const DriverExports& driver, std::uint32_t seed, int rounds, Tally& tally)
{
    constexpr Op kOps[] = {Op::Init,     Op::Init,   Op::Done,   Op::Print, Op::Print,  Op::PrintBusy,
                           Op::Printing, Op::Status, Op::Status, Op::Drawer, Op::Cancel, Op::DoneInsidePrint};
    std::int32_t handle = 1;
    for (int round = 0; round < rounds && tally.Wrong.size() < 5; ++round) {
        seed = seed * 1103515245u + 12345u;
        const Op op = kOps[(seed >> 16) % (sizeof kOps / sizeof kOps[0])];
        const std::int32_t target = (seed >> 8) % 4 == 0 ? static_cast<std::int32_t>(1 + (seed >> 12) % 2) : handle;
        bool printed = true;
        std::int32_t opened = 0;
        std::array<std::uint8_t, 16> status{};
        const std::int32_t size = 16;
        std::memcpy(status.data(), &size, sizeof size);
        const DriverException caught = Catch([&] {
            const auto bytes = [](const char* word) { return reinterpret_cast<const std::uint8_t*>(word); };
            switch (op) {
            case Op::Init: opened = driver.InitPrinter(kNumber); break;
            case Op::Done: driver.Done(target); break;
            case Op::Print: printed = driver.PrintingWithRes(target, bytes("slip text"), 9) != 0; break;
            case Op::PrintBusy: printed = driver.PrintingWithRes(target, bytes("BUSY"), 4) != 0; break;
            case Op::Printing: printed = driver.Printing(target, bytes("slip text"), 9) != 0; break;
            case Op::DoneInsidePrint: printed = driver.PrintingWithRes(target, bytes("DONE"), 4) != 0; break;
            case Op::Status: driver.GetStatus(target, reinterpret_cast<StatusRecord*>(status.data())); break;
            case Op::Drawer: driver.OpenDrawer(target); break;
            case Op::Cancel: driver.CancelPrint(target); break;
            }
        });
        ++tally.Calls;
        const std::string where = "round " + std::to_string(round) + " op " + std::to_string(static_cast<int>(op));
        if (caught.Raised) {
            if (caught.ErrorCode == kIllegalHandle)
                ++tally.Invalid;
            else
                tally.Wrong.push_back(where + ": raised " + std::to_string(caught.Record.Code) + " code " +
                                      std::to_string(caught.ErrorCode) + " " + caught.ErrorText);
            continue;
        }
        if (op == Op::Init) {
            if (opened > 0) {
                ++tally.Handles;
                handle = opened;
            } else if (opened == -1) {
                ++tally.Failed;
            } else {
                tally.Wrong.push_back(where + ": InitPrinter answered " + std::to_string(opened));
            }
        }
        if (!printed)
            ++tally.ClosedWhileBusy;
        if (op == Op::Status && status[7] != 1)
            tally.Wrong.push_back(where + ": the status record was not filled");
    }
}

}  // namespace

TEST_F(ConcurrencyFixture, ThreadsAndTasksOpenUseAndCloseOnePrinterAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kThreadRounds = 3000;
    constexpr int kTasks = 3;
    constexpr int kTaskRounds = 400;
    ASSERT_GT(Driver.InitPrinter(kNumber), 0);
    std::vector<Tally> tallies(kThreads + kTasks);
    std::vector<std::function<void()>> taskBodies;
    for (int t = 0; t < kTasks; ++t)
        taskBodies.emplace_back([this, t, &tallies] { Hammer(Driver, 77u + t, kTaskRounds, tallies[kThreads + t]); });
    std::vector<std::int32_t> taskHandles;
    for (int t = 0; t < kTasks; ++t) {
        taskHandles.push_back(Tasks.Start("hammer" + std::to_string(t), taskBodies[t]));
        ASSERT_NE(taskHandles.back(), 0);
    }
    {
        std::vector<std::unique_ptr<Thread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.push_back(
                std::make_unique<Thread>([this, t, &tallies] { Hammer(Driver, 1u + t, kThreadRounds, tallies[t]); }));
            ASSERT_TRUE(threads.back()->Started());
        }
    }
    for (const std::int32_t task : taskHandles)
        ASSERT_TRUE(Tasks.Join(task, 120000));
    int handles = 0, invalid = 0;
    for (std::size_t i = 0; i < tallies.size(); ++i) {
        SCOPED_TRACE(i < kThreads ? "thread " + std::to_string(i) : "task " + std::to_string(i - kThreads));
        EXPECT_EQ(tallies[i].Wrong, std::vector<std::string>{});
        EXPECT_EQ(tallies[i].Failed, 0) << "the test printer always opens";
        handles += tallies[i].Handles;
        invalid += tallies[i].Invalid;
    }
    EXPECT_GT(handles, 0);
    EXPECT_GT(invalid, 0) << "some calls came after a Done";

    // Afterwards one printer of the number at most is open, and it works.
    const std::int32_t handle = Driver.InitPrinter(kNumber);
    ASSERT_GT(handle, 0);
    EXPECT_TRUE(Print(handle, "after"));
    int open = 0;
    for (std::int32_t h = 1; h <= 16; ++h) {
        std::array<std::uint8_t, 16> status{};
        status[0] = 16;
        if (!Catch([&] { Driver.GetStatus(h, reinterpret_cast<StatusRecord*>(status.data())); }).Raised)
            ++open;
    }
    EXPECT_EQ(open, 1);
}

TEST_F(ConcurrencyFixture, DoneWaitsForAPrintInProgressAndAnOpenWaitsForTheClose)
{
    const std::int32_t handle = Driver.InitPrinter(kNumber);
    ASSERT_EQ(handle, 1);
    bool slowPrinted = false;
    Thread printer([&] { slowPrinted = Print(handle, "SLOW"); });
    Sleep(50);  // the print sleeps inside the printer's lock
    std::int32_t reopened = 0;
    Thread opener([&] {
        Sleep(50);  // Done is waiting by now
        reopened = Driver.InitPrinter(kNumber);
    });
    Driver.Done(handle);
    printer.Join();
    opener.Join();
    EXPECT_TRUE(slowPrinted);
    EXPECT_EQ(reopened, 1) << "the open waited for the close and took the freed handle";
    EXPECT_EQ(Events(), (std::vector<std::string>{"Dev 1 opened.", "Dev 1 slow print done.", "Dev 1 closed.",
                                                  "Dev 1 opened."}))
        << "Done closes after the print it waited for, and the open comes after the close";
    const DriverException late = Catch([&] { Driver.Done(2); });
    EXPECT_FALSE(late.Raised) << "Done on an invalid handle is ignored";
}

TEST_F(ConcurrencyFixture, DoneFromInsideAPrintOnTheSameThreadClosesWhenThePrintLeaves)
{
    const std::int32_t handle = Driver.InitPrinter(kNumber);
    ASSERT_EQ(handle, 1);
    const DriverException caught = Catch([&] { EXPECT_TRUE(Print(handle, "DONE")); });
    EXPECT_FALSE(caught.Raised) << caught.ErrorCode << " " << caught.ErrorText;
    EXPECT_EQ(Events(), (std::vector<std::string>{"Dev 1 opened.", "Dev 1 after Done.", "Dev 1 closed."}));
    const DriverException stale = Catch([&] { Print(handle, "text"); });
    EXPECT_EQ(stale.ErrorCode, kIllegalHandle) << "the handle is free after the print left";
    EXPECT_EQ(Driver.InitPrinter(kNumber), 1);
}

TEST_F(ConcurrencyFixture, DoneWhileAnotherThreadWaitsForThePrintersLockWaitsForBoth)
{
    // The first print holds the lock; the second waits in it (an independent thread: the
    // lock's mutex); Done waits for both calls, then closes.
    const std::int32_t handle = Driver.InitPrinter(kNumber);
    bool first = false, second = false;
    Thread holder([&] { first = Print(handle, "SLOW"); });
    Sleep(30);
    Thread waiter([&] { second = Print(handle, "SLOW"); });
    Sleep(30);
    Driver.Done(handle);
    holder.Join();
    waiter.Join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Dev 1 opened.", "Dev 1 slow print done.", "Dev 1 slow print done.",
                                                  "Dev 1 closed."}));
}

TEST_F(ConcurrencyFixture, DoneOnATaskLetsTheTaskWhosePrintItWaitsForRun)
{
    // The tasks run one at a time: a Done that waited without switching would never see the
    // other task's print end.
    const std::int32_t handle = Driver.InitPrinter(kNumber);
    bool printed = false;
    std::function<void()> printer = [&] { printed = Print(handle, "TASKSLOW"); };
    std::function<void()> closer = [&] { Driver.Done(handle); };
    const std::int32_t a = Tasks.Start("printer", printer);
    ASSERT_NE(a, 0);
    Sleep(50);  // the print sleeps in its task wait
    const std::int32_t b = Tasks.Start("closer", closer);
    ASSERT_NE(b, 0);
    ASSERT_TRUE(Tasks.Join(b, 10000));
    ASSERT_TRUE(Tasks.Join(a, 10000));
    EXPECT_TRUE(printed);
    EXPECT_EQ(Events(), (std::vector<std::string>{"Dev 1 opened.", "Dev 1 slow print done.", "Dev 1 closed."}));
}
