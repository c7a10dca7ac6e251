// What the printer sends, through NETPORT.DLL's input callback: alongside output, before a
// callback is installed, never after Close; a one-way port drops it.  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include "hostenv/ports/common/tests/win32/InputCollector.h"
#include "hostenv/ports/net/tests/win32/NetFixture.h"

namespace netport::testing {
namespace {

using InputTest = NetTest;

// Output and input have to cross here: the far end sends all eight parts before it reads any of
// the 256 KiB, so a driver that served only one direction at a time would show.
TEST_F(InputTest, InputReachesTheCallbackOnAThreadOfTheDriverWhileOutputFlows)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    InputCollector collector;
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);

    const Bytes output = Pattern(256 * 1024);
    Print(handle, output);
    Bytes input;
    for (int round = 0; round < 8; ++round) {
        const Bytes part = EveryByteValue();
        ASSERT_TRUE(Far().Send(part));
        input.insert(input.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(Far().Read(output.size(), kPatienceMs) == output) << "output went on meanwhile";
    // Waiting for at least the expected count lets a surplus byte fail the comparison below
    // instead of ending in a timeout.
    ASSERT_TRUE(WaitFor([&] { return collector.Count() >= input.size(); }));
    EXPECT_TRUE(collector.Received() == input) << "every byte, in order";
    // The callback must run on a thread of the driver, not inside a call that the host makes.
    EXPECT_TRUE(collector.AllOnOtherThreads(GetCurrentThreadId()));
}

TEST_F(InputTest, BytesThatComeBeforeACallbackWaitForIt)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    const Bytes early = EveryByteValue();
    ASSERT_TRUE(Far().Send(early));
    // Gives the bytes time to reach this side while no callback is installed. Without the pause
    // they might come only after SetInputCallBack, and the test would pass without any waiting
    // bytes.
    Sleep(300);
    InputCollector collector;
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(WaitFor([&] { return collector.Count() >= early.size(); }));
    EXPECT_TRUE(collector.Received() == early);

    // Without a callback again, bytes wait for the next one.
    Api().SetInputCallBack(handle, nullptr, nullptr);
    ASSERT_TRUE(Far().Send({'l', 'a', 't', 'e'}));
    Sleep(300);
    // A second collector keeps the late bytes apart from the early ones, so it shows which
    // callback received them.
    InputCollector next;
    Api().SetInputCallBack(handle, &InputCollector::Receive, &next);
    ASSERT_TRUE(WaitFor([&] { return next.Count() >= 4; }));
    EXPECT_EQ(ToHex(next.Received()), ToHex({'l', 'a', 't', 'e'}));
    EXPECT_EQ(collector.Count(), early.size()) << "the removed callback got nothing more";
}

TEST_F(InputTest, NoCallbackOnceCloseHasReturned)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    InputCollector collector;
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(Far().Send(Pattern(4096)));
    // Input has to be flowing before the port is closed; otherwise a callback that never worked
    // would pass as one that stopped in time.
    ASSERT_TRUE(WaitFor([&] { return collector.Count() > 0; }));
    for (int i = 0; i < 20; ++i)
        Far().Send(Pattern(4096));  // the printer goes on sending while the port closes
    Api().Close(handle);
    Closed(handle);
    // Marked only after Close has returned, because a callback that still runs during Close is
    // allowed. Calls count as too late from here on.
    collector.MarkClosed();
    Far().Send(Pattern(4096));
    // Leaves a late call time to happen before the count is checked.
    Sleep(300);
    EXPECT_EQ(collector.CallsAfterClose(), 0);
}

TEST_F(InputTest, ACloseFromInsideTheCallbackCloses)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    InputCollector collector;
    // A manual-reset event that starts unset: it stays set once the callback has set it, so the
    // wait below succeeds even if Close returned earlier.
    HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Set before the callback is installed, since input may arrive right after that. Close runs
    // here on the thread that delivers the input, so a Close that waited for that thread to end
    // would wait for itself and the event would never be set.
    collector.OnFirst([&] {
        Api().Close(handle);
        collector.MarkClosed();
        SetEvent(closed);
    });
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(Far().Send(Pattern(1000)));
    // The limit turns a Close that hangs into a failed test rather than a run that never ends.
    ASSERT_EQ(WaitForSingleObject(closed, kPatienceMs), WAIT_OBJECT_0) << "the Close in the callback did not return";
    Closed(handle);
    CloseHandle(closed);
    Far().Send(Pattern(1000));
    Sleep(200);
    EXPECT_EQ(collector.CallsAfterClose(), 0);
    EXPECT_EQ(Api().OutputBufferCount(handle), 0);
    // A fresh listener is set up first, so that the new open depends only on the port index having
    // been released.
    Listening();
    EXPECT_GE(Open(), 0) << "the port index is free again";
}

// A host's callback that raises (RaiseException, an access violation) loses that byte and is
// reported once; the reader keeps the bytes after it for the callback set again, output still
// flows, and Close and the next open work.
TEST_F(InputTest, ACallbackThatRaisesIsDroppedAndReportedOnce)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    InputCollector collector;
    ExpectRaisingCallbackIsDroppedAndReported(handle, collector);
    Api().Close(handle);
    Closed(handle);
    Listening();
    EXPECT_GE(Open(), 0) << "the port index is free again";
}

// A host's callback that ends the reader's thread: Close returns and the port is free.
TEST_F(InputTest, ACallbackThatEndsTheReadersThreadStrandsNothing)
{
    Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    InputCollector collector;
    ExpectThreadEndedInCallbackStrandsNothing(handle, collector, [this] {
        Listening();
        return Open();
    });
}

TEST_F(InputTest, AOneWayPortDropsInputYetNoticesAPrinterThatCloses)
{
    Listening();
    const std::int32_t handle = OpenAccepted(false);
    ASSERT_GE(handle, 0);
    InputCollector collector;
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    // The end of a connection is seen only behind the bytes sent before it. A one-way port
    // therefore has to read its input and throw it away, or the close below would stay hidden
    // behind unread data.
    ASSERT_TRUE(Far().Send(Pattern(200 * 1024)));  // more than the connection's buffers hold
    ExpectWorks(handle);
    ASSERT_TRUE(Far().Close());
    EXPECT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }));
    // The callback was installed without regard to the port being one-way, and still gets nothing.
    EXPECT_EQ(collector.Count(), 0u);
}

// A two-way port that no callback takes from holds 64 KiB and drops the rest, counted, yet goes
// on reading the socket: a printer that sent more and closed is noticed at once, and the next
// Print is reported, never taken and lost.
TEST_F(InputTest, InputNobodyTakesNeverHidesAPrinterThatCloses)
{
    const int port = Listening();
    const std::int32_t handle = OpenAccepted(true);
    ASSERT_GE(handle, 0);
    constexpr std::size_t kSent = 200 * 1024;
    ASSERT_TRUE(Far().Send(Pattern(kSent)));
    ASSERT_TRUE(Far().Close());
    ASSERT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }))
        << "the printer's close was not noticed behind the input: " << HandleString(handle);
    EXPECT_NE(HandleString(handle).find(", " + std::to_string(kSent - 64 * 1024) + " input bytes dropped"),
              std::string::npos)
        << HandleString(handle);

    ExpectNextPrintReportsTheClose(handle, port);
}

}  // namespace
}  // namespace netport::testing
