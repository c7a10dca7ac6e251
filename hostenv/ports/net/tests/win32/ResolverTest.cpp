// Opens of printers named by host name against a resolver that hangs: at most kMaxNameLookups
// look-ups wait for it, the opens beyond answer at once with their own report, and once the
// resolver answers again so do the opens.  On netporthooks.dll, NETPORT.DLL with the tests'
// hooks: NETPORT_TEST_RESOLVER_DELAY_MS makes every look-up wait.  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <string>
#include <vector>

#include "hostenv/ports/net/tests/win32/NetFixture.h"

namespace netport::testing {
namespace {

// The threads of this process (the resolver's included).
int ThreadCount()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry;
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
    CloseHandle(snapshot);
    return count;
}

class ResolverTest : public NetTest {
protected:
    ResolverTest() : NetTest(NetportHooksDll()) {}

    void TearDown() override
    {
        SetEnvironmentVariableA("NETPORT_TEST_RESOLVER_DELAY_MS", nullptr);
        NetTest::TearDown();
    }

    // netport.ini with ports 0 to count-1 at localhost:port, a short connect time-out.
    void PointPortsAtLocalhost(int port, int count)
    {
        std::string text;
        for (int index = 0; index < count; ++index)
            text += "[port " + std::to_string(index) + "]\naddress = localhost:" + std::to_string(port) +
                    "\nconnect timeout = " + std::to_string(kShortTimeoutMs) + "\n";
        WritePortFile(text);
    }

    static constexpr int kShortTimeoutMs = 200;
};

TEST_F(ResolverTest, OpensBeyondTheBoundAnswerAtOnceAndNoThreadsPileUp)
{
    const int port = Far().Listen();
    ASSERT_NE(port, 0);
    constexpr int kOpens = 20;
    PointPortsAtLocalhost(port, kOpens);
    SetEnvironmentVariableA("NETPORT_TEST_RESOLVER_DELAY_MS", "5000");

    const int threadsBefore = ThreadCount();
    for (int index = 0; index < kOpens; ++index)
        EXPECT_EQ(Open(false, static_cast<std::uint8_t>(index)), portdriver::kOpenNotResolved) << "port " << index;
    const int threadsAfter = ThreadCount();
    ASSERT_GE(threadsBefore, 0);
    EXPECT_LE(threadsAfter - threadsBefore, static_cast<int>(kMaxNameLookups))
        << "a thread for every look-up that waits";

    int timedOut = 0;
    int busy = 0;
    for (const std::string& text : Reports(kNoticeCode)) {
        timedOut += text.find("name not resolved within 200 ms") != std::string::npos ? 1 : 0;
        busy += text.find("name not resolved: 8 look-ups of names already wait for the system's resolver") !=
                        std::string::npos
                    ? 1
                    : 0;
    }
    EXPECT_EQ(timedOut, static_cast<int>(kMaxNameLookups));
    EXPECT_EQ(busy, kOpens - static_cast<int>(kMaxNameLookups));

    // Once the resolver answers, the waiting look-ups end and give their places back.
    SetEnvironmentVariableA("NETPORT_TEST_RESOLVER_DELAY_MS", nullptr);
    std::int32_t handle = -1;
    EXPECT_TRUE(WaitFor([&] {
        handle = Open(false, 0);
        return handle >= 0;
    })) << "the open after the resolver came back answered " << handle;
    // The open port's writer and reader are all that is left.
    EXPECT_TRUE(WaitFor([&] { return ThreadCount() - threadsBefore <= 2; })) << "the look-ups' threads ended";
}

}  // namespace
}  // namespace netport::testing
