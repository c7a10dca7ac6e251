// Per-thread state of the DLL: blocks and LastError of two threads, threads that end, and a
// DLL unloaded while a thread still has state in it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "abi/PString.h"
#include "hostenv/faultlib32/tests/win32/DllFixture.h"
#include "hostenv/faultlib32/tests/win32/TestEvent.h"
#include "tests/support/TestThread.h"

namespace faultlib::testing {
namespace {

using ThreadsTest = DllTest;
using testing_support::TestThread;

struct Seen {
    ErrorInfo* Block = nullptr;
    bool ZeroAtStart = false;
    std::int32_t LastErrorAtStart = -1;
    std::int32_t DepthAtStart = -1;
    std::int32_t LastError = 0;
    std::int32_t InfoCode = 0;
    std::string Text;
};

TEST_F(ThreadsTest, EachThreadHasItsOwnBlockAndLastError)
{
    Process(100, "main");
    Api().EnterProtocolStack();
    ErrorInfo* mainBlock = Api().GetErrorInfoPtr();
    mainBlock->InfoCode = 100;  // as the caller may write it; the library only reads its own

    Seen seen[2];
    TestEvent bothReported;
    LONG reported = 0;
    const auto body = [&](int i) {
        Seen& s = seen[i];
        s.Block = Api().GetErrorInfoPtr();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.Block);
        s.ZeroAtStart = true;
        for (int b = 0; b < Api().GetErrorInfoSize(); ++b)
            s.ZeroAtStart = s.ZeroAtStart && bytes[b] == 0;
        s.LastErrorAtStart = Api().LastError();
        s.DepthAtStart = Ctl().GetProtocolDepth();
        const ErrorRec record = MakeRecord(201 + i, "thread " + std::to_string(i));
        Bool8 raise = 0xCC;
        Api().ProcessErrorRec(&record, &raise, 0);
        // Both threads hold their state at the same time before either looks at it again.
        if (InterlockedIncrement(&reported) == 2)
            bothReported.Set();
        bothReported.Wait();
        s.LastError = Api().LastError();
        s.InfoCode = s.Block->InfoCode;
        s.Text = LoadPString(s.Block->InfoText);
    };
    {
        TestThread first([&] { body(0); });
        TestThread second([&] { body(1); });
        ASSERT_TRUE(first.Started() && second.Started());
    }

    for (int i = 0; i < 2; ++i) {
        EXPECT_NE(seen[i].Block, mainBlock) << i;
        EXPECT_TRUE(seen[i].ZeroAtStart) << i;
        EXPECT_EQ(seen[i].LastErrorAtStart, 0) << i;
        EXPECT_EQ(seen[i].DepthAtStart, 0) << i;
        EXPECT_EQ(seen[i].LastError, 201 + i) << i;
        EXPECT_EQ(seen[i].InfoCode, 201 + i) << i;
        EXPECT_EQ(seen[i].Text, "thread " + std::to_string(i)) << i;
    }
    EXPECT_NE(seen[0].Block, seen[1].Block);
    EXPECT_EQ(Api().LastError(), 0) << "EnterProtocolStack on this thread";
    EXPECT_EQ(Ctl().GetProtocolDepth(), 1);
    EXPECT_EQ(mainBlock->InfoCode, 100);
    EXPECT_EQ(Ctl().GetReportCount(), 3) << "the count is process-wide";
}

TEST_F(ThreadsTest, ThreadsComeAndGo)
{
    // Threads that never call in, and many that do, end while the DLL is loaded.
    for (int i = 0; i < 20; ++i) {
        TestThread silent([] {});
        TestThread caller([&] {
            Api().EnterNoOSMode("thread");
            Process(i);
        });
    }
    EXPECT_EQ(Ctl().GetReportCount(), 20);
    EXPECT_EQ(Ctl().GetNoOSDepth(), 0) << "their brackets were theirs";
}

TEST_F(ThreadsTest, UnloadsWhileAThreadStillHasState)
{
    TestEvent called;
    TestEvent unloaded;
    TestThread holder([&] {
        Api().GetErrorInfoPtr();
        Api().EnterProtocolStack();
        called.Set();
        unloaded.Wait();
    });
    ASSERT_TRUE(holder.Started());
    called.Wait();
    // Unloads (its last reference) and loads again while the thread lives on.
    ASSERT_NO_FATAL_FAILURE(Load());
    unloaded.Set();
    holder.Join();
    EXPECT_EQ(Process(5), 0);
    EXPECT_EQ(Ctl().GetReportCount(), 1);
}

}  // namespace
}  // namespace faultlib::testing
