// Output of NETPORT.DLL to a printer on the loopback interface: bytes unchanged and in order,
// a printer that stops reading and reads again, one that closes and the reconnect of the
// Print after the report, and writes that cannot happen.  Windows tests only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "hostenv/ports/net/tests/win32/NetFixture.h"

namespace netport::testing {
namespace {

using OutputTest = NetTest;

// Prints through an open port and compares what the far end reads with what was sent, while the
// far end reads, stalls, closes or resets. Print queues its bytes and returns, so states that
// change later are polled with WaitFor. A lost connection takes two Prints to mend: the first
// reports the loss and is not sent, the second connects again. Faultlib().Reset() stands between
// them where LastError must show the second one's own result.
TEST_F(OutputTest, EveryByteValueArrivesUnchangedAndInOrder)
{
    struct Row {
        const char* Name;
        bool TwoWay;
        bool Escape;  // through PrintEscapeSeq instead of Print
    };
    const Row rows[] = {
        {"Print, one-way port", false, false},
        {"PrintEscapeSeq, one-way port", false, true},
        {"Print, two-way port (its reader watches the connection meanwhile)", true, false},
    };
    const Bytes sent = EveryByteValue();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Listening();
        const std::int32_t handle = OpenAccepted(row.TwoWay);
        ASSERT_GE(handle, 0);
        // Both exports have the same signature, so one loop can drive either of them.
        const auto write = row.Escape ? Api().PrintEscapeSeq : Api().Print;
        // In pieces of every size, so that bytes of many Prints meet in one chunk.
        std::size_t at = 0;
        // Pieces of 1, 2, 3 and more bytes start at offsets 0, 1, 3, 6 and so on; min cuts the
        // last one to what is left.
        for (std::size_t piece = 1; at < sent.size(); ++piece) {
            const std::size_t n = std::min(piece, sent.size() - at);
            write(handle, sent.data() + at, static_cast<std::int32_t>(n));
            at += n;
        }
        EXPECT_EQ(Faultlib().LastError(), 0);
        EXPECT_EQ(ToHex(Far().Read(sent.size(), kPatienceMs)), ToHex(sent));
        // Polled, since the far end may have the last byte before the port has brought its count
        // down to 0.
        EXPECT_TRUE(WaitFor([&] { return Api().OutputBufferCount(handle) == 0; }));
        EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0);
        EXPECT_EQ(Api().ReadyForOutput(handle), 1);
        Api().Close(handle);
        Closed(handle);
        // Read after Close, when the port can send no more, so a byte sent twice or added would
        // show up here.
        EXPECT_TRUE(Far().Read(1, 1000).empty()) << "nothing more after the bytes printed";
    }
}

TEST_F(OutputTest, PrinterThatStopsReadingShowsPendingThenTheTimeOutThenGoesOnWhenItReadsAgain)
{
    Listening(kSmallReceiveBuffer);
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    // Far more than the connection's buffers hold, all of it taken by the queue at once.
    const Bytes block = Pattern(64 * 1024);
    // Eight blocks of 64 KiB make 512 KiB, against a receive buffer of 4 KiB at the far end.
    constexpr int kBlocks = 8;
    for (int i = 0; i < kBlocks; ++i)
        Print(handle, block);
    EXPECT_EQ(Faultlib().LastError(), 0) << "a printer that does not read is no failed write";
    EXPECT_GT(Api().OutputBufferCount(handle), 0) << "pending while the printer reads nothing";
    // Holds only while the eight Prints take less than the write time-out of 1000 ms, which they
    // do because they queue and do not wait for the printer.
    EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0) << "no time-out before the write time-out has passed";

    // The time-out has to appear by itself: no Print is made while the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return Api().OutputTimeoutHappened(handle) == 1; }))
        << "no write time-out while the printer reads nothing";
    EXPECT_GT(Api().OutputBufferCount(handle), 0);
    EXPECT_EQ(Api().ReadyForOutput(handle), 0) << "output that does not move is not ready";
    EXPECT_NE(HandleString(handle).find(" stalled (nothing taken for 1000 ms)"), std::string::npos)
        << HandleString(handle);

    // The printer reads again: everything arrives, in order, and the state clears.
    const Bytes marker = {'E', 'N', 'D', 0x00, 0xFF, 'E', 'N', 'D'};
    // Printed while the port is still stalled, so it must be queued behind the eight blocks and
    // arrive last: 524288 + 8 = 524296 bytes in all.
    Print(handle, marker);
    Bytes expected;
    for (int i = 0; i < kBlocks; ++i)
        expected.insert(expected.end(), block.begin(), block.end());
    expected.insert(expected.end(), marker.begin(), marker.end());
    const Bytes arrived = Far().Read(expected.size(), kPatienceMs);
    EXPECT_TRUE(arrived == expected) << "every byte, in order (" << arrived.size() << " of " << expected.size() << ")";
    EXPECT_TRUE(WaitFor([&] { return Api().OutputBufferCount(handle) == 0; }));
    EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0) << "a full write ends the time-out";
    EXPECT_EQ(Api().ReadyForOutput(handle), 1);
    // A stall alone makes no report. The host learns of it from OutputTimeoutHappened,
    // ReadyForOutput and the handle string.
    EXPECT_EQ(Faultlib().GetReportCount(), 0);
}

// A printer that reads slowly, a chunk taking longer to go than the write time-out: a Print
// larger than the queue and the connection's buffers gets its room as the chunk goes, not once
// it has gone, and waits for it without a QueueFull.
TEST_F(OutputTest, APrintLargerThanTheQueueWaitsForRoomWhileAChunkGoesSlowly)
{
    Listening(kSmallReceiveBuffer);
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    // The queue (1 MiB), what the connection holds, and more.
    const Bytes large = Pattern(1536 * 1024, 4);
    // The error library tells of the reports of the calling thread.
    std::int32_t error = -1;
    std::int32_t reports = -1;
    std::atomic<bool> printed{false};
    std::thread host([&] {
        Print(handle, large);
        error = Faultlib().LastError();
        reports = Faultlib().GetReportCount();
        printed = true;
    });
    // About 128 KB/s, well below a chunk per write time-out.
    Bytes arrived;
    for (int step = 0; step < 40 && !printed; ++step) {
        const Bytes piece = Far().Read(16 * 1024, kPatienceMs);
        arrived.insert(arrived.end(), piece.begin(), piece.end());
        Sleep(125);
    }
    const Bytes rest = Far().Read(large.size() - arrived.size(), kPatienceMs);
    arrived.insert(arrived.end(), rest.begin(), rest.end());
    host.join();
    EXPECT_TRUE(arrived == large) << "every byte, in order (" << arrived.size() << " of " << large.size() << ")";
    EXPECT_EQ(error, 0) << "no byte of the Print was refused";
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0);
}

TEST_F(OutputTest, OutputBufferClearDropsWhatThePrinterHasNotTaken)
{
    Listening(kSmallReceiveBuffer);
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    // A block of one letter that the marker does not contain, so the marker cannot be found early
    // inside old output.
    const Bytes block(64 * 1024, 'x');
    for (int i = 0; i < 8; ++i)
        Print(handle, block);
    ASSERT_TRUE(WaitFor([&] { return Api().OutputTimeoutHappened(handle) == 1; }));

    Api().OutputBufferClear(handle);
    // Count and time-out must be clear as soon as the call returns, so neither is polled here.
    EXPECT_EQ(Api().OutputBufferCount(handle), 0);
    EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0);

    const Bytes marker = {'E', 'N', 'D', 0x00, 0xFF, 'E', 'N', 'D'};
    Print(handle, marker);
    std::size_t received = 0;
    // Bytes the connection had already taken cannot be called back and arrive ahead of the marker,
    // so the far end reads on until it finds the marker.
    ASSERT_TRUE(Far().Drain(marker, kPatienceMs, received)) << "output after the clear never came";
    // The eight blocks hold 524288 bytes; staying below that shows that at least part of the queue
    // was dropped.
    EXPECT_LT(received, block.size() * 8) << "cleared output was still sent";
    EXPECT_TRUE(WaitFor([&] { return Api().OutputBufferCount(handle) == 0; }));
    EXPECT_EQ(Faultlib().LastError(), 0);
}

TEST_F(OutputTest, PrinterThatClosesIsReportedByTheNextPrintAndThePrintAfterConnectsAgain)
{
    const int port = Listening();
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    ExpectWorks(handle);

    ASSERT_TRUE(Far().Close());
    ASSERT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }))
        << "a printer that closed is noticed without a Print";
    EXPECT_NE(HandleString(handle).find(" connection lost (the printer closed the connection)"), std::string::npos)
        << HandleString(handle);

    ExpectNextPrintReportsTheClose(handle, port);

    const Bytes again = {'a', 'g', 'a', 'i', 'n'};
    Faultlib().Reset();  // LastError keeps 3658 until the next report or reset
    Print(handle, again);
    EXPECT_EQ(Faultlib().LastError(), 0) << "the Print after the report connects again and sends";
    ASSERT_TRUE(Far().Accept(kPatienceMs)) << "no new connection";
    // Room for the four lost bytes as well, which must not come.
    EXPECT_EQ(ToHex(Far().Read(again.size() + 4, 1000)), ToHex(again)) << "only this Print, all of it";
    EXPECT_EQ(Api().ReadyForOutput(handle), 1);
    ExpectWorks(handle);
}

TEST_F(OutputTest, APrintNeverGoesPartlyOnOneConnectionAndPartlyOnTheNext)
{
    Listening(kSmallReceiveBuffer);
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    // The printer takes part of a large Print, then the connection breaks under it.
    const Bytes large = Pattern(512 * 1024, 1);
    Print(handle, large);
    const Bytes taken = Far().Read(16 * 1024, kPatienceMs);
    ASSERT_EQ(taken.size(), 16u * 1024u);
    ASSERT_TRUE(Far().Abort());
    ASSERT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }));
    // The remainder must not wait for the next connection, where a printer would get the middle of
    // a job without its start.
    EXPECT_EQ(Api().OutputBufferCount(handle), 0) << "the rest of the Print is dropped with the connection";

    const Bytes next = Pattern(1000, 2);
    // Reports the loss and is itself not sent, so the far end must not find any of it later.
    Print(handle, next);
    EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode);
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    EXPECT_NE(text.find(": connection lost ("), std::string::npos) << text;
    EXPECT_NE(text.find(" bytes not sent; the next print connects again"), std::string::npos) << text;

    const Bytes reprint = Pattern(2000, 3);
    Faultlib().Reset();
    Print(handle, reprint);
    EXPECT_EQ(Faultlib().LastError(), 0);
    ASSERT_TRUE(Far().Accept(kPatienceMs));
    // Asks for far more than the 2000 bytes due, so a remainder of the first Print or the 1000
    // bytes of the second would appear in the result.
    const Bytes arrived = Far().Read(large.size(), 2000);
    EXPECT_TRUE(arrived == reprint) << "the new connection carries exactly the reprint (" << arrived.size()
                                    << " bytes arrived)";
}

TEST_F(OutputTest, AReconnectThatFailsIsReportedAndTheNextPrintTriesAgain)
{
    Listening();
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    // The listener goes first: otherwise its queue could still take the new connection, and the
    // reconnect below would not be refused.
    ASSERT_TRUE(Far().Unlisten());
    ASSERT_TRUE(Far().Close());
    ASSERT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }));

    const Bytes bytes = {'x', 'y'};
    Print(handle, bytes);  // told: the connection is lost
    EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode);
    const DWORD start = GetTickCount();
    Print(handle, bytes);  // connects again: refused
    const DWORD took = GetTickCount() - start;
    // LastError still holds this code from the Print before, so it is the text below that proves
    // the second failure was reported too.
    EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode);
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    // The count is 2, not 4: the bytes of the Print before were already reported and are not
    // carried over.
    EXPECT_NE(text.find(": cannot connect again: connection refused (system error 10061), 2 bytes not sent; the "
                        "next print tries again"),
              std::string::npos)
        << text;
    EXPECT_LE(took, static_cast<DWORD>(kConnectTimeoutMs + 2000)) << "within the connect time-out";

    // netport.ini is not written again, so the far end has to listen where the port already
    // expects it.
    ASSERT_TRUE(Far().Relisten());
    Faultlib().Reset();
    Print(handle, bytes);
    EXPECT_EQ(Faultlib().LastError(), 0);
    ASSERT_TRUE(Far().Accept(kPatienceMs));
    EXPECT_EQ(ToHex(Far().Read(bytes.size(), kPatienceMs)), ToHex(bytes));
}

TEST_F(OutputTest, WritesThatCannotHappenAreReported)
{
    Listening();
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    struct Row {
        const char* Name;
        std::int32_t Handle;
        bool NullData;
        std::string Text;
    };
    // handle + 256 keeps the low byte of the open handle, so the port must check the whole value.
    // The null data row has a valid handle, and its report therefore names the port and its
    // address instead of the handle.
    const Row rows[] = {
        {"negative handle", -1, false, "Net port handle -1 is not open"},
        {"handle of another generation", handle + 256, false, "Net port handle " + std::to_string(handle + 256) + " is not open"},
        {"null data", handle, true, "net port 0 (127.0.0.1:"},
    };
    const Bytes bytes = {'a'};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        Faultlib().Reset();
        Api().Print(row.Handle, row.NullData ? nullptr : bytes.data(), 1);
        EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode);
        std::int32_t code = 0;
        std::string text;
        ASSERT_TRUE(LatestReport(code, text));
        EXPECT_EQ(text.rfind(row.Text, 0), 0u) << text;
    }
    for (const std::int32_t length : {0, -1, -100000}) {
        SCOPED_TRACE(length);
        Faultlib().Reset();
        Api().Print(handle, bytes.data(), length);
        // An invalid handle and a null pointer make no report either when the length is 0 or less,
        // so the length decides before the other two are judged.
        Api().Print(-1, nullptr, length);
        EXPECT_EQ(Faultlib().GetReportCount(), 0) << "nothing to write is no failure";
    }
    // One read covers both loops: the connection stayed open throughout, so a byte sent by a
    // refused call would be waiting here.
    EXPECT_TRUE(Far().Read(1, 500).empty()) << "bytes were sent for a length <= 0 or null data";
}

}  // namespace
}  // namespace netport::testing
