// A reader's notice that its connection was lost comes late, while a Print replaces that
// connection: it must not fail the new one.  On netporthooks.dll, whose
// NETPORT_TEST_LOST_NOTICE_DELAY_MS holds every such notice back.  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include "hostenv/ports/net/tests/win32/NetFixture.h"

namespace netport::testing {
namespace {

class LateNoticeTest : public NetTest {
protected:
    LateNoticeTest() : NetTest(NetportHooksDll()) {}

    void TearDown() override
    {
        SetEnvironmentVariableA("NETPORT_TEST_LOST_NOTICE_DELAY_MS", nullptr);
        NetTest::TearDown();
    }
};

TEST_F(LateNoticeTest, ANoticeOfTheOldConnectionNeverFailsTheNewOne)
{
    Listening();
    const std::int32_t handle = OpenAccepted();
    ASSERT_GE(handle, 0);
    ExpectWorks(handle);

    // The printer resets the connection; its reader's notice waits 1.5 s.  The writer finds
    // the loss by itself, the next Print is told, and the one after connects again meanwhile.
    SetEnvironmentVariableA("NETPORT_TEST_LOST_NOTICE_DELAY_MS", "1500");
    ASSERT_TRUE(Far().Abort());
    Sleep(100);
    Print(handle, {'o', 'n', 'e'});
    ASSERT_TRUE(WaitFor([&] { return Api().ReadyForOutput(handle) == 0; }));
    Print(handle, {'t', 'w', 'o'});
    ASSERT_EQ(Faultlib().LastError(), kWriteFailedCode);
    Faultlib().Reset();
    const Bytes again = {'a', 'g', 'a', 'i', 'n'};
    Print(handle, again);
    SetEnvironmentVariableA("NETPORT_TEST_LOST_NOTICE_DELAY_MS", nullptr);
    ASSERT_TRUE(Far().Accept(kPatienceMs));
    EXPECT_TRUE(Far().Read(again.size(), kPatienceMs) == again);

    Sleep(2000);  // the late notice has come by now
    EXPECT_EQ(Api().ReadyForOutput(handle), 1) << HandleString(handle);
    const Bytes after = {'a', 'f', 't', 'e', 'r'};
    Print(handle, after);
    EXPECT_EQ(Faultlib().LastError(), 0) << "the new connection was failed by the old one's notice";
    EXPECT_TRUE(Far().Read(after.size(), kPatienceMs) == after);
}

}  // namespace
}  // namespace netport::testing
