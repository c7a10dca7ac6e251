// The device's status line for the host's status list.
#include <gtest/gtest.h>

#include <string>

#include "driver/tests/DeviceTestHost.h"
#include "driver/tests/TestDevices.h"

using namespace device_test;
using driver::TDevice;

namespace {

struct StatusTextFixture : ::testing::Test {
    DeviceTestHost Host;

    // The module is named plainly "X" because the library name appears in the status line as it is
    // bound.
    void SetUp() override { Host.AddPortDriver("X", AllPortFunctions()); }
    std::string TextOf(TDevice& device)
    {
        // A value that must disappear: the tests that expect an empty line would fail if
        // GetStatusText merely left the string alone.
        std::string text = "marker";
        device.GetStatusText(text);
        return text;
    }
};

}  // namespace

TEST_F(StatusTextFixture, TheLineNamesTheHostThePortAndTheState)
{
    struct Row {
        std::uint32_t PortWord;
        Bool8 Ready;
        std::int32_t Pending;
        Bool8 Stopped;
        const char* Text;
    };
    // The low byte of the port word is shown plus 1 and the next byte follows only when it is not
    // 0. 0x00000201 gives 2 and sub-address 2; 0xFFFF00FF gives 255 + 1 = 256 with no sub-address,
    // and its upper half does not show.
    const Row rows[] = {
        {0x00000000, 1, 0, 0, "Host X:1, Ready 1 BufNotEmpty 0, OutStopped 0"},
        {0x00000201, 1, 0, 0, "Host X:2:2, Ready 1 BufNotEmpty 0, OutStopped 0"},  // sub-address as it is
        {0xFFFF00FF, 0, 9, 1, "Host X:256, Ready 0 BufNotEmpty 9, OutStopped 1"},
        {0x00000000, 1, -4, 0, "Host X:1, Ready 1 BufNotEmpty -4, OutStopped 0"},
        {0x00000000, 0x80, 0, 2, "Host X:1, Ready 1 BufNotEmpty 0, OutStopped 1"},  // odd Booleans are true
    };
    for (const Row& row : rows) {
        Host.Bind(1, "X", row.PortWord);
        auto device = Make<TDevice>(1);
        Host.Port.Ready = row.Ready;
        Host.Port.Pending = row.Pending;
        Host.Port.Stopped = row.Stopped;
        EXPECT_EQ(TextOf(*device), row.Text);
    }
}

TEST_F(StatusTextFixture, AHandleStringTakesThePlaceOfTheCounts)
{
    Host.Bind(1, "X", 0);
    auto device = Make<TDevice>(1);
    Host.Port.HandleStringAnswer = 1;
    // The first byte is the length, 9 for "COM1 9600", and the characters follow without a closing
    // 0.
    Host.Port.HandleStringBytes = {9, 'C', 'O', 'M', '1', ' ', '9', '6', '0', '0'};
    Host.PortCalls.clear();
    EXPECT_EQ(TextOf(*device), "Host X:1, Ready 1 COM1 9600");
    // Being the last call, it also shows that the counts are not asked for once the port driver
    // has supplied a string.
    EXPECT_EQ(Host.PortCalls.back(), "GetHandleString 0 255");

    Host.Port.HandleStringAnswer = 0;  // what the buffer holds does not count without true
    EXPECT_EQ(TextOf(*device), "Host X:1, Ready 1 BufNotEmpty 0, OutStopped 0");
}

TEST_F(StatusTextFixture, AnOverlongHandleStringIsCutAt255Characters)
{
    Host.Bind(1, "X", 0);
    auto device = Make<TDevice>(1);
    Host.Port.HandleStringAnswer = 1;
    Host.Port.HandleStringBytes.assign(1 + 400, 'h');  // 400 characters written past the 256 bytes
    // The length byte cannot express 400, so it claims its largest value, 255, and that many
    // characters are taken.
    Host.Port.HandleStringBytes[0] = 255;
    EXPECT_EQ(TextOf(*device), "Host X:1, Ready 1 " + std::string(255, 'h'));
}

TEST_F(StatusTextFixture, WithoutALibraryOrABindingTheLineIsEmpty)
{
    // No module of this name was added, so the load fails and the device has no library to ask.
    Host.Bind(1, "missing.dll", 0);
    auto unloaded = Make<TDevice>(1);
    EXPECT_EQ(TextOf(*unloaded), "");

    Host.Bind(1, "X", 0);
    auto device = Make<TDevice>(1);
    // The device keeps its loaded library; only the parameter behind the binding is gone, and that
    // alone empties the line.
    Host.Unbind(1);
    EXPECT_EQ(TextOf(*device), "") << "the binding is read again";
}
