// Output of SERIAL.DLL through a pseudo-terminal: bytes unchanged, pending output and write
// time-outs of a far end that stops reading, the purge, and the failure of a far end that
// closes.  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "hostenv/ports/serial/tests/win32/SerialFixture.h"
#include "platform/SehGuard.h"
#include "tests/support/TestThread.h"

namespace serialport::testing {
namespace {

using OutputTest = SerialTest;

TEST_F(OutputTest, EveryByteValueArrivesUnchanged)
{
    struct Row {
        const char* Name;
        bool TwoWay;
        bool Escape;  // through PrintEscapeSeq instead of Print
    };
    const Row rows[] = {
        {"Print, one-way port", false, false},
        {"PrintEscapeSeq, one-way port", false, true},
        {"Print, two-way port (a read is pending meanwhile)", true, false},
    };
    const Bytes sent = EveryByteValue();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Each row starts on a new terminal, so bytes left over from the row before cannot be
        // taken for its own.
        ASSERT_TRUE(Far().Reset());
        const std::int32_t handle = Open(row.TwoWay);
        ASSERT_GE(handle, 0);
        // Both functions have the same signature, so one call below serves either.
        const auto write = row.Escape ? Api().PrintEscapeSeq : Api().Print;
        write(handle, sent.data(), static_cast<std::int32_t>(sent.size()));
        EXPECT_EQ(Faultlib().LastError(), 0);
        EXPECT_EQ(ToHex(Far().Read(sent.size(), kPatienceMs)), ToHex(sent));
        // The far end can have the bytes a moment before the port counts them as sent, so the
        // count is waited for and not read once.
        EXPECT_TRUE(WaitFor([&] { return Api().OutputBufferCount(handle) == 0; }));
        EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0);
        Api().Close(handle);
        Closed(handle);
    }
}

TEST_F(OutputTest, FarEndThatStopsReadingShowsPendingOutputAndTimeOutUntilCleared)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    // Far more than the terminal holds, all of it taken by the queue at once.
    const Bytes block(64 * 1024, 'x');
    // 8 * 64 KiB = 512 KiB, half of the 1 MiB that the queue holds, so no Print is refused and
    // LastError stays 0.
    constexpr int kBlocks = 8;
    for (int i = 0; i < kBlocks; ++i)
        Print(handle, block);
    EXPECT_EQ(Faultlib().LastError(), 0) << "a full line is no failed write";

    // The flag comes up only after a write has run into its time limit, which WriteTimingFor sets:
    // at 115200 a chunk of 1152 bytes gets 1152 ms on top of the constant.
    ASSERT_TRUE(WaitFor([&] { return Api().OutputTimeoutHappened(handle) == 1; }))
        << "no write time-out while the far end reads nothing";
    EXPECT_GT(Api().OutputBufferCount(handle), 0);
    EXPECT_EQ(Api().ReadyForOutput(handle), 1) << "a time-out does not make the port fail";

    Api().OutputBufferClear(handle);
    // Count and time-out flag must both be back at 0 when OutputBufferClear returns, so there is
    // no WaitFor here.
    EXPECT_EQ(Api().OutputBufferCount(handle), 0);
    EXPECT_EQ(Api().OutputTimeoutHappened(handle), 0);

    // The line works again, and what was cleared never comes.
    const Bytes marker = {'E', 'N', 'D', 0x00, 0xFF, 'E', 'N', 'D'};
    Print(handle, marker);
    std::size_t received = 0;
    // Bytes that the terminal took before the clear still arrive ahead of the marker, so the check
    // below asks for less than the 524288 printed and not for none. The marker holds no 'x' and
    // cannot be found inside that earlier output.
    ASSERT_TRUE(Far().Drain(marker, kPatienceMs, received)) << "output after the clear never came";
    EXPECT_LT(received, block.size() * kBlocks) << "cleared output was still sent";
    EXPECT_TRUE(WaitFor([&] { return Api().OutputBufferCount(handle) == 0; }));
    EXPECT_EQ(Faultlib().LastError(), 0);
}

TEST_F(OutputTest, PrintThatNeverFitsTheQueueReportsWhatWasNotTaken)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    // Has to equal the capacity of the driver's queue, because the count below is compared with it
    // exactly.
    constexpr std::int32_t kQueueCapacity = 1024 * 1024;
    // The far end reads nothing: the terminal fills, then the queue.
    const Bytes bytes(kQueueCapacity + kQueueCapacity / 2, 'q');
    Print(handle, bytes);
    EXPECT_EQ(Faultlib().LastError(), portdriver::kWriteFailedCode);
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    EXPECT_EQ(text.rfind(PortName() + ": output queue full, ", 0), 0u) << text;
    // A Print that does not fit is not refused as a whole: what was taken stays queued and fills
    // the queue to the last byte, and only the rest is reported as not sent.
    EXPECT_EQ(Api().OutputBufferCount(handle), kQueueCapacity);
    EXPECT_EQ(Api().ReadyForOutput(handle), 1) << "a full queue does not make the port fail";
}

// A host buffer that loses its pages while a Print waits for room in the queue: the Print
// ends (its bytes were the driver's own from the start), and later prints,
// OutputBufferCount and Close still work.
TEST_F(OutputTest, BufferDecommittedDuringAPrintStrandsNothing)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    constexpr std::size_t kQueueCapacity = 1024 * 1024;
    const std::size_t size = kQueueCapacity + kQueueCapacity / 2;
    auto* buffer = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(buffer, nullptr);
    std::memset(buffer, 'd', size);
    // The far end reads nothing: the queue fills, and the Print waits for room.
    const auto print = Api().Print;
    testing_support::TestThread printing([print, handle, buffer, size] {
        platform::SehRecord fault{};
        platform::SehGuarded([&] { print(handle, buffer, static_cast<std::int32_t>(size)); }, &fault);
    });
    ASSERT_TRUE(WaitFor([&] { return Api().OutputBufferCount(handle) >= static_cast<std::int32_t>(kQueueCapacity); }));
    const std::size_t kept = kQueueCapacity + 64 * 1024;
    ASSERT_NE(VirtualFree(buffer + kept, size - kept, MEM_DECOMMIT), FALSE);
    Api().OutputBufferClear(handle);  // room: the Print goes on
    ASSERT_TRUE(printing.JoinWithin(kPatienceMs)) << "the Print never ended";

    testing_support::TestThread asking([&] {
        Api().OutputBufferClear(handle);
        EXPECT_GE(Api().OutputBufferCount(handle), 0);
        const Bytes marker = {'E', 'N', 'D', 0x00, 0xFF, 'E', 'N', 'D'};
        Print(handle, marker);
        std::size_t received = 0;
        EXPECT_TRUE(Far().Drain(marker, kPatienceMs, received)) << "output after the Print never came";
        Api().Close(handle);
    });
    EXPECT_TRUE(asking.JoinWithin(4 * kPatienceMs)) << "the port's locks stayed held";
    Closed(handle);
    VirtualFree(buffer, 0, MEM_RELEASE);
}

TEST_F(OutputTest, FarEndThatClosesMakesWritesFailWithReport)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    const Bytes bytes = {'o', 'k', '\n'};
    Print(handle, bytes);
    // Shows that the line works before the hang-up, so the failure below can be put down to the
    // hang-up alone.
    ASSERT_EQ(ToHex(Far().Read(bytes.size(), kPatienceMs)), ToHex(bytes));

    ASSERT_TRUE(Far().HangUp());
    // The first writes may still be queued before the failure is known; the failure is then
    // reported by a later Print.
    ASSERT_TRUE(WaitFor([&] {
        Print(handle, bytes);
        return Faultlib().LastError() == portdriver::kWriteFailedCode;
    })) << "no report of the failed write";

    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    EXPECT_EQ(code, portdriver::kWriteFailedCode);
    EXPECT_EQ(text.rfind(PortName() + ": write failed (system error ", 0), 0u) << text;
    // This sets a failed port apart from a stalled one: after a time-out or with a full queue it
    // still answers 1 and keeps its bytes, after a failed write it answers 0 and holds nothing.
    EXPECT_EQ(Api().ReadyForOutput(handle), 0);
    EXPECT_EQ(Api().OutputBufferCount(handle), 0);

    // The port stays failed: every later write is reported too.
    const std::int32_t before = Faultlib().GetReportCount();
    Print(handle, bytes);
    // Exactly one report for each Print, neither swallowed as a repeat nor doubled.
    EXPECT_EQ(Faultlib().GetReportCount(), before + 1);
    EXPECT_EQ(Faultlib().LastError(), portdriver::kWriteFailedCode);
}

TEST_F(OutputTest, WritesThatCannotHappenAreReported)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    struct Row {
        const char* Name;
        std::int32_t Handle;
        bool NullData;
        std::string TextStart;
    };
    const Row rows[] = {
        {"negative handle", -1, false, "Serial port handle -1 is not open"},
        {"handle of another generation", handle + 256, false, "Serial port handle "},
        {"null data", handle, true, PortName() + ": no data to write"},
    };
    const Bytes bytes = {'a'};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Without this, the error and the report of the row before could satisfy the checks of
        // this one.
        Faultlib().Reset();
        // The length is 1 because a length of 0 or less returns without a report, even for a bad
        // handle or null data.
        Api().Print(row.Handle, row.NullData ? nullptr : bytes.data(), 1);
        EXPECT_EQ(Faultlib().LastError(), portdriver::kWriteFailedCode);
        std::int32_t code = 0;
        std::string text;
        ASSERT_TRUE(LatestReport(code, text));
        EXPECT_EQ(text.rfind(row.TextStart, 0), 0u) << text;
    }
}

TEST_F(OutputTest, NothingToWriteIsNoFailure)
{
    const std::int32_t handle = Open();
    ASSERT_GE(handle, 0);
    const Bytes bytes = {'a'};
    for (const std::int32_t length : {0, -1, -100000}) {
        SCOPED_TRACE(length);
        Api().Print(handle, bytes.data(), length);
        // Handle and pointer are both bad here, and still nothing is reported: the length is
        // judged before either of them.
        Api().Print(-1, nullptr, length);
        EXPECT_EQ(Faultlib().GetReportCount(), 0);
    }
    EXPECT_TRUE(Far().Read(1, 200).empty()) << "bytes were sent for a length <= 0";
}

}  // namespace
}  // namespace serialport::testing
