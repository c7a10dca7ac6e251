// A test with NETPORT.DLL, a far end and a netport.ini of its own.  Windows tests only.
#include "hostenv/ports/net/tests/win32/NetFixture.h"

#include <algorithm>
#include <fstream>

#include "abi/PString.h"

namespace netport::testing {

Bytes EveryByteValue()
{
    Bytes bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<std::uint8_t>(value));
    const Bytes lineEnds = {'\r', '\n', '\n', '\r', '\r', '\r', '\n', '\n', 0x00, 0xFF};
    bytes.insert(bytes.end(), lineEnds.begin(), lineEnds.end());
    return bytes;
}

Bytes Pattern(std::size_t n, std::uint8_t seed)
{
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 251 + seed);
    return bytes;
}

void NetTest::SetUp()
{
    const LoadedNetDll& dll = LoadedNetDll::Instance();
    std::string missing;
    for (const std::string& name : dll.Missing())
        missing += " " + name;
    ASSERT_TRUE(dll.Complete()) << "missing:" << missing;
    if (!Far().Available())
        GTEST_SKIP() << "no far end: " << Far().Problem();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::string(temp) + "netport-" + std::to_string(GetCurrentProcessId()) + "-" + test->test_suite_name() +
              "-" + test->name();
    CreateDirectoryA(folder_.c_str(), nullptr);
    file_ = folder_ + "\\netport.ini";
    DeleteFileA(file_.c_str());
    SetEnvironmentVariableA("NETPORT_FILE", file_.c_str());
    Faultlib().Reset();
    reportsBefore_ = Faultlib().GetReportCount();
}

void NetTest::TearDown()
{
    for (const std::int32_t handle : opened_)
        Api().Close(handle);
    opened_.clear();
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
    const std::int32_t handle = twoWay ? Api().InitTwoWay(index, 9600) : Api().InitPrinter(index, 9600);
    if (handle >= 0)
        opened_.push_back(handle);
    return handle;
}

std::int32_t NetTest::OpenAccepted(bool twoWay)
{
    const std::int32_t handle = Open(twoWay);
    EXPECT_GE(handle, 0);
    EXPECT_TRUE(Far().Accept(kPatienceMs)) << "the far end got no connection";
    return handle;
}

void NetTest::Closed(std::int32_t handle)
{
    opened_.erase(std::remove(opened_.begin(), opened_.end(), handle), opened_.end());
}

void NetTest::Print(std::int32_t handle, const Bytes& bytes)
{
    Api().Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void NetTest::ExpectWorks(std::int32_t handle)
{
    const Bytes bytes = {'w', 'o', 'r', 'k', 's'};
    Print(handle, bytes);
    EXPECT_EQ(ToHex(Far().Read(bytes.size(), kPatienceMs)), ToHex(bytes));
}

bool NetTest::LatestReport(std::int32_t& code, std::string& text)
{
    std::uint8_t buffer[kPStringBufferSize] = {};
    code = 0;
    if (Faultlib().GetReport(0, &code, buffer) == 0)
        return false;
    text = LoadPString(buffer);
    return true;
}

std::vector<std::string> NetTest::Reports(std::int32_t code)
{
    std::vector<std::string> texts;
    const std::int32_t made = Faultlib().GetReportCount() - reportsBefore_;
    for (std::int32_t back = made - 1; back >= 0; --back) {
        std::uint8_t buffer[kPStringBufferSize] = {};
        std::int32_t found = 0;
        if (Faultlib().GetReport(back, &found, buffer) != 0 && found == code)
            texts.push_back(LoadPString(buffer));
    }
    return texts;
}

std::string NetTest::HandleString(std::int32_t handle)
{
    std::uint8_t text[kPStringBufferSize] = {};
    if (Api().GetHandleString(handle, text, 255) == 0)
        return "(none)";
    return LoadPString(text);
}

bool NetTest::WaitFor(const std::function<bool()>& done, int ms)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(10);
    }
    return true;
}

}  // namespace netport::testing
