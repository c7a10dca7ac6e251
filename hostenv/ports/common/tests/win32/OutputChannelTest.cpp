// The output channel with a device the test scripts: a failure from outside during a write
// stands whatever the write then answers, the channel recovers for a device made to work again,
// a write that ends early after progress is no time-out, and a close's drain follows progress
// made in parts of a chunk.  Windows tests only (the channel's sources are built in).
#include "hostenv/ports/common/win32/OutputChannel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {
namespace {

// Each write takes what the script's next step says, after the step's pause; it records
// what it was handed.  A step may wait for the test's go instead.
class ScriptedDevice final : public OutputDevice {
public:
    struct Step {
        DWORD Take = 0;        // bytes taken (at most what the write was handed)
        DWORD Error = 0;       // non-zero: the write fails with it
        bool TimedOut = false;
        DWORD PauseMs = 0;
        bool WaitForGo = false;  // the write waits for Go(), whatever wake event is set meanwhile
    };

    void Add(const Step& step)
    {
        HeldSection hold(lock_);
        steps_.push_back(step);
    }
    // A step for every write from now on, once the script is used up.
    void Otherwise(const Step& step)
    {
        HeldSection hold(lock_);
        otherwise_ = step;
    }
    void Go() { go_.Set(); }
    bool WaitUntilWriting(DWORD ms) { return WaitForSingleObject(writing_.Get(), ms) == WAIT_OBJECT_0; }
    std::vector<std::uint8_t> Taken()
    {
        HeldSection hold(lock_);
        return taken_;
    }

    Result Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept override
    {
        const Step step = NextStep();
        writing_.Set();
        Result result;
        if (step.WaitForGo) {
            WaitForSingleObject(go_.Get(), INFINITE);
        } else if (step.PauseMs != 0) {
            HANDLE handles[3];
            DWORD count = 0;
            for (DWORD i = 0; i < wakeCount && count < 3; ++i)
                handles[count++] = wake[i];
            const DWORD woken = WaitForMultipleObjects(count, handles, FALSE, step.PauseMs);
            if (woken < WAIT_OBJECT_0 + count) {
                result.Ok = true;
                result.Woken = static_cast<int>(woken - WAIT_OBJECT_0);
                return result;
            }
        }
        writing_.Reset();
        if (step.Error != 0) {
            result.Error = step.Error;
            return result;
        }
        result.Ok = true;
        result.Bytes = std::min(step.Take, length);
        result.TimedOut = step.TimedOut;
        HeldSection hold(lock_);
        taken_.insert(taken_.end(), data, data + result.Bytes);
        return result;
    }
    void PurgeOutput() noexcept override {}

private:
    Step NextStep()
    {
        HeldSection hold(lock_);
        if (steps_.empty())
            return otherwise_;
        const Step step = steps_.front();
        steps_.pop_front();
        return step;
    }

    CriticalSection lock_;
    std::deque<Step> steps_;
    Step otherwise_{1u << 30, 0, false, 0, false};  // takes everything at once
    std::vector<std::uint8_t> taken_;
    Event go_{Event::Kind::Auto};
    Event writing_{Event::Kind::Manual};
};

constexpr WriteTiming kTiming{1000, 300, 0};  // chunks of 1000 bytes, a write time-out of 300 ms

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t seed = 0)
{
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 3 + seed);
    return bytes;
}

bool WaitFor(const std::function<bool()>& done, DWORD ms = 10000)
{
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(5);
    }
    return true;
}

struct Channel {
    ScriptedDevice Device;
    OutputChannel Output{Device, kTiming};
    Channel() { EXPECT_TRUE(Output.Valid() && Output.Start(nullptr)); }
    ~Channel() { Output.Stop(); }
};

TEST(OutputChannelTest, AFailureFromOutsideDuringAWriteStandsWhateverTheWriteThenAnswers)
{
    struct Row {
        const char* Name;
        ScriptedDevice::Step Then;  // what the write under way answers after the failure
    };
    const Row rows[] = {
        {"the write fails too", {0, 10054, false, 0, true}},
        {"the write takes its chunk", {1000, 0, false, 0, true}},
        {"the write times out", {0, 0, true, 0, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Channel channel;
        // The write under way does not notice the failure's wake-up and answers the row's step
        // once told to go, as a send that was already on its way does.
        ScriptedDevice::Step held = row.Then;
        held.WaitForGo = true;
        channel.Device.Add(held);
        const std::vector<std::uint8_t> bytes = Bytes(5000);
        ASSERT_EQ(channel.Output.Queue(bytes.data(), bytes.size()).What, QueueOutcome::Kind::Queued);
        ASSERT_TRUE(channel.Device.WaitUntilWriting(10000));
        channel.Output.Fail(10101);
        channel.Device.Go();
        ASSERT_TRUE(WaitFor([&] { return !channel.Device.WaitUntilWriting(0); })) << "the write did not end";
        Sleep(50);
        const OutputState state = channel.Output.State();
        EXPECT_TRUE(state.Failed);
        EXPECT_EQ(state.Failure, 10101u) << "the first failure stands";
        EXPECT_EQ(state.Pending, 0u);
        const std::uint8_t one = 1;
        const QueueOutcome told = channel.Output.Queue(&one, 1);
        EXPECT_EQ(told.What, QueueOutcome::Kind::Failed);
        EXPECT_EQ(told.SystemError, 10101u);
        EXPECT_EQ(told.Lost, 5000u) << "every byte the failure dropped, told once";
        EXPECT_EQ(channel.Output.Queue(&one, 1).Lost, 0u);
    }
}

TEST(OutputChannelTest, ALostFailureIsToldAtStopWithWhatItDropped)
{
    Channel channel;
    channel.Device.Add({0, 0, false, 0, true});
    const std::vector<std::uint8_t> bytes = Bytes(2500);
    channel.Output.Queue(bytes.data(), bytes.size());
    ASSERT_TRUE(channel.Device.WaitUntilWriting(10000));
    channel.Output.Fail(10054);
    channel.Device.Go();
    const StopOutcome stopped = channel.Output.Stop();
    EXPECT_TRUE(stopped.UnreportedFailure);
    EXPECT_EQ(stopped.SystemError, 10054u);
    EXPECT_EQ(stopped.Lost, 2500u);
    EXPECT_EQ(stopped.Dropped, 0u);
}

TEST(OutputChannelTest, ADeviceMadeToWorkAgainRecoversTheChannel)
{
    Channel channel;
    channel.Device.Add({0, 10054, false, 0, false});  // the first write fails
    const std::vector<std::uint8_t> lost = Bytes(10, 1);
    channel.Output.Queue(lost.data(), lost.size());
    ASSERT_TRUE(WaitFor([&] { return channel.Output.Failed(); }));
    EXPECT_FALSE(channel.Output.FailureReported());
    EXPECT_EQ(channel.Output.Queue(lost.data(), lost.size()).What, QueueOutcome::Kind::Failed);
    EXPECT_TRUE(channel.Output.FailureReported());

    channel.Output.Recover();
    EXPECT_FALSE(channel.Output.Failed());
    const std::vector<std::uint8_t> again = Bytes(3000, 2);
    EXPECT_EQ(channel.Output.Queue(again.data(), again.size()).What, QueueOutcome::Kind::Queued);
    ASSERT_TRUE(WaitFor([&] { return channel.Output.Pending() == 0; }));
    EXPECT_EQ(channel.Device.Taken(), again) << "after the recovery, exactly the new bytes";
}

DWORD WINAPI RecoverOnThread(void* parameter)
{
    static_cast<OutputChannel*>(parameter)->Recover();
    return 0;
}

TEST(OutputChannelTest, RecoveryWaitsForAWriteStillUnderWayOnTheOldDevice)
{
    Channel channel;
    channel.Device.Add({0, 10054, false, 0, true});  // held, then it fails: the old connection's last word
    const std::vector<std::uint8_t> lost = Bytes(3000, 1);
    channel.Output.Queue(lost.data(), lost.size());
    ASSERT_TRUE(channel.Device.WaitUntilWriting(10000));
    channel.Output.Fail(10101);
    const std::uint8_t one = 1;
    channel.Output.Queue(&one, 1);  // told

    HANDLE recovering = CreateThread(nullptr, 0, RecoverOnThread, &channel.Output, 0, nullptr);
    ASSERT_NE(recovering, nullptr);
    EXPECT_EQ(WaitForSingleObject(recovering, 200), static_cast<DWORD>(WAIT_TIMEOUT))
        << "recovered while the old write was still under way";
    channel.Device.Go();
    EXPECT_EQ(WaitForSingleObject(recovering, 10000), WAIT_OBJECT_0);
    CloseHandle(recovering);
    EXPECT_FALSE(channel.Output.Failed()) << "the old write's failure came before the recovery";

    const std::vector<std::uint8_t> reprint = Bytes(2500, 2);
    EXPECT_EQ(channel.Output.Queue(reprint.data(), reprint.size()).What, QueueOutcome::Kind::Queued);
    ASSERT_TRUE(WaitFor([&] { return channel.Output.Pending() == 0; }));
    EXPECT_FALSE(channel.Output.Failed());
    EXPECT_EQ(channel.Device.Taken(), reprint);
}

TEST(OutputChannelTest, AWriteThatEndsEarlyAfterProgressIsNoTimeOut)
{
    Channel channel;
    channel.Device.Otherwise({0, 0, false, 0, true});  // then nothing more until the end
    channel.Device.Add({400, 0, false, 0, false});     // part of the chunk, no time-out
    channel.Device.Add({0, 0, true, 0, false});        // a time-out
    const std::vector<std::uint8_t> bytes = Bytes(1000);
    channel.Output.Queue(bytes.data(), bytes.size());
    ASSERT_TRUE(WaitFor([&] { return channel.Output.TimedOut(); }));
    EXPECT_EQ(channel.Output.Pending(), 600u) << "the part counted as gone";
    channel.Device.Otherwise({1u << 30, 0, false, 0, false});
    channel.Device.Go();
    ASSERT_TRUE(WaitFor([&] { return channel.Output.Pending() == 0; }));
    EXPECT_FALSE(channel.Output.TimedOut()) << "a full write ends the time-out";
    EXPECT_EQ(channel.Device.Taken(), bytes);
}

TEST(OutputChannelTest, TheDrainFollowsProgressMadeInPartsOfAChunk)
{
    Channel channel;
    // 100 bytes every 100 ms: a chunk takes a second, three times the write time-out, yet
    // output moves all the time.
    channel.Device.Otherwise({100, 0, false, 100, false});
    const std::vector<std::uint8_t> bytes = Bytes(2000);
    channel.Output.Queue(bytes.data(), bytes.size());
    channel.Output.Drain();
    EXPECT_EQ(channel.Output.Pending(), 0u) << "the drain gave up on output that moved";
    EXPECT_EQ(channel.Device.Taken(), bytes);
}

}  // namespace
}  // namespace portdriver::win32
