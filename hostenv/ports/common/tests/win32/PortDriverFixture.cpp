// What every test of a port driver against its far end starts from.  Windows tests only.
#include "hostenv/ports/common/tests/win32/PortDriverFixture.h"

#include <windows.h>

#include <algorithm>

#include "abi/PString.h"

namespace portdriver::testing {

Bytes EveryByteValue()
{
    Bytes bytes;
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<std::uint8_t>(value));
    const Bytes lineEnds = {'\r', '\n', '\n', '\r', '\r', '\r', '\n', '\n', 0x00, 0xFF};
    bytes.insert(bytes.end(), lineEnds.begin(), lineEnds.end());
    return bytes;
}

void PortDriverTest::SetUp()
{
    std::string missing;
    for (const std::string& name : driver_.Missing())
        missing += " " + name;
    ASSERT_TRUE(driver_.Complete()) << "missing:" << missing;
    if (!farEnd_.Available())
        GTEST_SKIP() << "no far end: " << farEnd_.Problem();
    Faultlib().Reset();
    reportsBefore_ = Faultlib().GetReportCount();
}

void PortDriverTest::TearDown()
{
    for (const std::int32_t handle : opened_)
        Api().Close(handle);
    opened_.clear();
}

std::int32_t PortDriverTest::Opened(std::int32_t answer)
{
    if (answer >= 0)
        opened_.push_back(answer);
    return answer;
}

void PortDriverTest::Closed(std::int32_t handle)
{
    opened_.erase(std::remove(opened_.begin(), opened_.end(), handle), opened_.end());
}

void PortDriverTest::Print(std::int32_t handle, const Bytes& bytes)
{
    Api().Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void PortDriverTest::ExpectWorks(std::int32_t handle)
{
    const Bytes bytes = {'w', 'o', 'r', 'k', 's'};
    Print(handle, bytes);
    EXPECT_EQ(ToHex(farEnd_.Read(bytes.size(), kPatienceMs)), ToHex(bytes));
}

bool PortDriverTest::LatestReport(std::int32_t& code, std::string& text)
{
    std::uint8_t buffer[kPStringBufferSize] = {};
    code = 0;
    if (Faultlib().GetReport(0, &code, buffer) == 0)
        return false;
    text = LoadPString(buffer);
    return true;
}

std::vector<std::string> PortDriverTest::Reports(std::int32_t code)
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

std::string PortDriverTest::HandleString(std::int32_t handle)
{
    std::uint8_t text[kPStringBufferSize] = {};
    if (Api().GetHandleString(handle, text, 255) == 0)
        return "(none)";
    return LoadPString(text);
}

bool PortDriverTest::WaitFor(const std::function<bool()>& done, int ms)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(10);
    }
    return true;
}

}  // namespace portdriver::testing
