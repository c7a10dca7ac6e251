// A test with SERIAL.DLL and a fresh far end.  Windows tests only.
#include "hostenv/ports/serial/tests/win32/SerialFixture.h"

#include <algorithm>

#include "abi/PString.h"

namespace serialport::testing {

Bytes EveryByteValue()
{
    Bytes bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<std::uint8_t>(value));
    const Bytes lineEnds = {'\r', '\n', '\n', '\r', '\r', '\r', '\n', '\n', 0x00, 0xFF};
    bytes.insert(bytes.end(), lineEnds.begin(), lineEnds.end());
    return bytes;
}

void SerialTest::SetUp()
{
    const LoadedSerialDll& dll = LoadedSerialDll::Instance();
    std::string missing;
    for (const std::string& name : dll.Missing())
        missing += " " + name;
    ASSERT_TRUE(dll.Complete()) << "missing:" << missing;
    if (!Far().Available())
        GTEST_SKIP() << "no far end: " << Far().Problem();
    ASSERT_TRUE(Far().Reset());
    Faultlib().Reset();
}

void SerialTest::TearDown()
{
    for (const std::int32_t handle : opened_)
        Api().Close(handle);
}

FarEnd& SerialTest::Far()
{
    static FarEnd farEnd;
    return farEnd;
}

std::uint32_t SerialTest::PortInfo()
{
    return static_cast<std::uint32_t>(Far().ComNumber() - 1);
}

std::string SerialTest::PortName()
{
    return "COM" + std::to_string(Far().ComNumber());
}

std::int32_t SerialTest::Open(bool twoWay, std::uint32_t lineSpeed)
{
    const std::int32_t handle = twoWay ? Api().InitTwoWay(PortInfo(), lineSpeed) : Api().InitPrinter(PortInfo(), lineSpeed);
    if (handle >= 0)
        opened_.push_back(handle);
    return handle;
}

void SerialTest::Closed(std::int32_t handle)
{
    opened_.erase(std::remove(opened_.begin(), opened_.end(), handle), opened_.end());
}

void SerialTest::Print(std::int32_t handle, const Bytes& bytes)
{
    Api().Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void SerialTest::ExpectWorks(std::int32_t handle)
{
    const Bytes bytes = {'w', 'o', 'r', 'k', 's'};
    Print(handle, bytes);
    EXPECT_EQ(ToHex(Far().Read(bytes.size(), kPatienceMs)), ToHex(bytes));
}

bool SerialTest::LatestReport(std::int32_t& code, std::string& text)
{
    std::uint8_t buffer[kPStringBufferSize] = {};
    code = 0;
    if (Faultlib().GetReport(0, &code, buffer) == 0)
        return false;
    text = LoadPString(buffer);
    return true;
}

bool SerialTest::WaitFor(const std::function<bool()>& done, int ms)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(20);
    }
    return true;
}

}  // namespace serialport::testing
