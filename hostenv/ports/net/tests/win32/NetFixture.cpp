// A test with NETPORT.DLL, a far end and a netport.ini of its own.  Windows tests only.
#include "hostenv/ports/net/tests/win32/NetFixture.h"

#include <windows.h>

#include <fstream>

namespace netport::testing {

void NetTest::ExpectNextPrintReportsTheClose(std::int32_t handle, int port)
{
    Print(handle, {'l', 'o', 's', 't'});
    EXPECT_EQ(Faultlib().LastError(), kWriteFailedCode);
    std::int32_t code = 0;
    std::string text;
    ASSERT_TRUE(LatestReport(code, text));
    EXPECT_EQ(text, "net port 0 (127.0.0.1:" + std::to_string(port) +
                        "): connection lost (the printer closed the connection), 4 bytes not sent; the next print "
                        "connects again");
}

namespace {

// Gives each test a far end to talk to and a settings file in a folder of its own. One driver
// object and one far end, both function-local statics, serve the whole program, while SetUp and
// TearDown make and remove the folder around each test. PointPortAt writes the file, Listening
// starts the far end and points port 0 at it, and OpenAccepted opens the port and takes the
// connection, so a test calls Listening before OpenAccepted.
const LoadedPortDriver& NetportDll()
{
    static const LoadedPortDriver dll("NETPORT.DLL", "netport-tests-no-such-settings.ini");
    return dll;
}

}  // namespace

const LoadedPortDriver& NetportHooksDll()
{
    static const LoadedPortDriver dll("netporthooks.dll", "netport-tests-no-such-settings.ini");
    return dll;
}

// i * 7 alone would repeat every 256 bytes; the i / 251 term shifts each round. With seed 0, byte
// 0 is 0, while byte 256 is 1792 + 1 = 1793, cut to 1.
Bytes Pattern(std::size_t n, std::uint8_t seed)
{
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
    return bytes;
}

NetTest::NetTest() : PortDriverTest(NetportDll(), Far()) {}

NetTest::NetTest(const LoadedPortDriver& driver) : PortDriverTest(driver, Far()) {}

void NetTest::SetUp()
{
    PortDriverTest::SetUp();
    if (!Started())
        return;
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::string(temp) + "netport-" + std::to_string(GetCurrentProcessId()) + "-" + test->test_suite_name() +
              "-" + test->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
    file_ = folder_ + "\\netport.ini";
    DeleteFileA(file_.c_str());
    SetEnvironmentVariableA("NETPORT_FILE", file_.c_str());
}

void NetTest::TearDown()
{
    PortDriverTest::TearDown();
    // The file goes first, because RemoveDirectoryA removes only an empty folder.
    DeleteFileA(file_.c_str());
    RemoveDirectoryA(folder_.c_str());
}

FarEnd& NetTest::Far()
{
    static FarEnd farEnd;
    return farEnd;
}

void NetTest::WritePortFile(const std::string& text)
{
    std::ofstream(file_, std::ios::binary | std::ios::trunc) << text;
}

void NetTest::PointPortAt(int port, std::uint8_t index)
{
    WritePortFile("[port " + std::to_string(index) + "]\naddress = 127.0.0.1:" + std::to_string(port) +
                  "\nconnect timeout = " + std::to_string(kConnectTimeoutMs) +
                  "\nwrite timeout = " + std::to_string(kWriteTimeoutMs) + "\n");
}

int NetTest::Listening(int receiveBuffer)
{
    const int port = Far().Listen(receiveBuffer);
    EXPECT_NE(port, 0) << "the far end does not listen";
    PointPortAt(port);
    return port;
}

std::int32_t NetTest::Open(bool twoWay, std::uint8_t index)
{
    return Opened(twoWay ? Api().InitTwoWay(index, 9600) : Api().InitPrinter(index, 9600));
}

std::int32_t NetTest::OpenAccepted(bool twoWay)
{
    const std::int32_t handle = Open(twoWay);
    EXPECT_GE(handle, 0);
    EXPECT_TRUE(Far().Accept(kPatienceMs)) << "the far end got no connection";
    return handle;
}

}  // namespace netport::testing
