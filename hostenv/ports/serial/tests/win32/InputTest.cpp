// Input of SERIAL.DLL's two-way ports through the input callback, alongside output, and the
// end of callbacks at Close.  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include "hostenv/ports/common/tests/win32/InputCollector.h"
#include "hostenv/ports/serial/tests/win32/SerialFixture.h"

namespace serialport::testing {
namespace {

// The collector outlives the port: the fixture closes the port before its members go.
class InputTest : public SerialTest {
protected:
    InputCollector collector;
};

TEST_F(InputTest, InputBytesReachTheCallbackOnTheReaderThread)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    const Bytes sent = EveryByteValue();
    ASSERT_TRUE(Far().Send(sent));
    ASSERT_TRUE(WaitFor([&] { return collector.Count() >= sent.size(); }));
    EXPECT_EQ(ToHex(collector.Received()), ToHex(sent));
    EXPECT_TRUE(collector.AllOnOtherThreads(GetCurrentThreadId()));
}

TEST_F(InputTest, InputBeforeTheCallbackWaitsForIt)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    const Bytes early = {'e', 'a', 'r', 'l', 'y', 0x00, 0x0A};
    ASSERT_TRUE(Far().Send(early));
    Sleep(200);  // room for a reader that would drop bytes without a callback
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(WaitFor([&] { return collector.Count() >= early.size(); }));
    EXPECT_EQ(ToHex(collector.Received()), ToHex(early));
}

TEST_F(InputTest, ReadsAndWritesDoNotWaitForEachOther)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    Bytes expectedInput;
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // The reader has a read pending on the port while this goes out.
        const Bytes out(300, static_cast<std::uint8_t>('a' + round));
        Print(handle, out);
        EXPECT_EQ(Far().Read(out.size(), kPatienceMs).size(), out.size());
        const Bytes in = {static_cast<std::uint8_t>(round), 0xFF, '\r', '\n'};
        ASSERT_TRUE(Far().Send(in));
        expectedInput.insert(expectedInput.end(), in.begin(), in.end());
        ASSERT_TRUE(WaitFor([&] { return collector.Count() >= expectedInput.size(); }));
    }
    EXPECT_EQ(ToHex(collector.Received()), ToHex(expectedInput));
}

TEST_F(InputTest, NoCallbackAfterClose)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    collector.SetPause(5);  // deliveries still under way when Close comes
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(Far().Send(Bytes(200, 'i')));
    ASSERT_TRUE(WaitFor([&] { return collector.Count() >= 1; }));

    Api().Close(handle);
    Closed(handle);
    collector.MarkClosed();
    ASSERT_TRUE(Far().Send(Bytes(50, 'j')));
    Sleep(300);  // room for a callback that would still come
    EXPECT_EQ(collector.CallsAfterClose(), 0);
}

TEST_F(InputTest, CloseFromInsideTheCallbackEndsDelivery)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    const portdriver::HandleFn close = Api().Close;
    collector.OnFirst([close, handle] { close(handle); });
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(Far().Send({'a', 'b', 'c', 'd'}));
    // The port is free again once that Close has finished.
    std::int32_t again = -1;
    ASSERT_TRUE(WaitFor([&] {
        again = Open();
        return again >= 0;
    })) << "Close from the callback never finished";
    Sleep(300);  // room for deliveries that must not come
    EXPECT_EQ(collector.Count(), 1u) << "bytes delivered after Close";
    EXPECT_EQ(Api().ReadyForOutput(handle), 0) << "the closed handle still works";
}

// A host's callback that raises (RaiseException, an access violation) loses that byte and is
// reported once; the reader keeps the bytes after it for the callback set again, and Close and
// the next open work.
TEST_F(InputTest, ACallbackThatRaisesIsDroppedAndReportedOnce)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    ExpectRaisingCallbackIsDroppedAndReported(handle, collector);
    Api().Close(handle);
    Closed(handle);
    EXPECT_GE(Open(true), 0) << "the port opens again";
}

// A host's callback that ends the reader's thread: Close returns and the port is free.
TEST_F(InputTest, ACallbackThatEndsTheReadersThreadStrandsNothing)
{
    const std::int32_t handle = Open(true);
    ASSERT_GE(handle, 0);
    ExpectThreadEndedInCallbackStrandsNothing(handle, collector, [this] { return Open(true); });
}

TEST_F(InputTest, PortOpenedForOutputOnlyDeliversNoInput)
{
    const std::int32_t handle = Open(false);
    ASSERT_GE(handle, 0);
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(Far().Send({'n', 'o'}));
    Sleep(300);  // room for a delivery that must not come
    EXPECT_EQ(collector.Count(), 0u);
    ExpectWorks(handle);
}

}  // namespace
}  // namespace serialport::testing
