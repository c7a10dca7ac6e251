// Port names, the handle string and the write timing.
#include <gtest/gtest.h>

#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/serial/core/Results.h"

namespace serialport {
namespace {

// Port words go through PortIndexFromPortInfo first, so the names also prove that only the low
// byte counts: 0x0116 keeps 0x16, index 22, which is COM23, and 0xFFFFFFFF keeps 255, COM256.
TEST(PortSettingsTest, IndexNamesThePortFromCom1)
{
    struct Row {
        std::uint32_t PortInfo;
        const char* Name;
        const char* Path;
    };
    const Row rows[] = {
        {0, "COM1", "\\\\.\\COM1"},
        {9, "COM10", "\\\\.\\COM10"},        // COM10 and up need the device path form
        {0x0116, "COM23", "\\\\.\\COM23"},   // the second byte (a sub-address) is not the port
        {0xFFFFFFFF, "COM256", "\\\\.\\COM256"},
    };
    for (const Row& row : rows) {
        // The trace prints the word in decimal, so a failure in the 0x0116 row shows as 278.
        SCOPED_TRACE(row.PortInfo);
        const std::uint8_t index = PortIndexFromPortInfo(row.PortInfo);
        EXPECT_EQ(PortName(index), row.Name);
        EXPECT_EQ(DevicePath(index), row.Path);
    }
}

TEST(PortSettingsTest, DescriptionNamesPortSpeedFramingFlowAndMode)
{
    struct Row {
        PortSettings Settings;
        const char* Expected;
    };
    // Settings are filled by position: index, line speed, CheckDsr, CheckCts, TwoWay. Reordering
    // the fields of PortSettings would silently change what these rows mean.
    const Row rows[] = {
        {{16, 115200, false, false, false}, "COM17 115200 8N1 DSR off CTS off one-way"},
        {{0, 4800, true, false, true}, "COM1 4800 8N1 DSR on CTS off two-way"},
        {{255, 9600, false, true, false}, "COM256 9600 8N1 DSR off CTS on one-way"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DescribePort(row.Settings), row.Expected);
}

TEST(PortSettingsTest, LineSpeedMustBeNonZeroAndAtMostFourMegabit)
{
    EXPECT_FALSE(IsValidLineSpeed(0));
    EXPECT_TRUE(IsValidLineSpeed(1));
    EXPECT_TRUE(IsValidLineSpeed(4000000));
    EXPECT_FALSE(IsValidLineSpeed(4000001));
    // Read as a signed number this would be -1, which is non-zero and below the limit, so the row
    // holds the check to unsigned comparison.
    EXPECT_FALSE(IsValidLineSpeed(0xFFFFFFFFu));
}

// At 9600 baud a byte takes 10 bits, so twice its time is 20000 / 9600 = 2.08 ms, rounded up to 3,
// and 100 ms carries 96 bytes. At 4800 the 48 bytes are raised to 64; at 1000000 the 10000 are cut
// to 4096.
TEST(PortSettingsTest, WriteTimingFollowsTheLineSpeed)
{
    struct Row {
        std::uint32_t LineSpeed;
        std::uint32_t Chunk;
        std::uint32_t PerByteMs;
    };
    // Per byte: twice the 10 bit times of an 8N1 byte, rounded up to whole ms; chunk: 100 ms of
    // line time, 64 to 4096 bytes.
    const Row rows[] = {
        {1, 64, 20000},
        {4800, 64, 5},
        {9600, 96, 3},
        {115200, 1152, 1},
        {400000, 4000, 1},
        {1000000, 4096, 1},
        {4000000, 4096, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.LineSpeed);
        const WriteTiming timing = WriteTimingFor(row.LineSpeed);
        EXPECT_EQ(timing.ChunkBytes, row.Chunk);
        EXPECT_EQ(timing.TimeoutPerByteMs, row.PerByteMs);
        EXPECT_EQ(timing.TimeoutConstantMs, kWriteTimeoutConstantMs);
        // For 9600 baud this is 2000 + 3 * 96 = 2288 ms.
        EXPECT_EQ(timing.ChunkTimeoutMs(), kWriteTimeoutConstantMs + row.PerByteMs * row.Chunk);
    }
}

TEST(PortSettingsTest, ReportTextsNameThePort)
{
    EXPECT_EQ(WriteFailedText(16, 21), "COM17: write failed (system error 21)");
    // The shared texts take a finished port name, while WriteFailedText takes the 0-based index
    // and names the port itself.
    EXPECT_EQ(portdriver::QueueFullText(PortName(0), 100), "COM1: output queue full, 100 bytes not sent");
    EXPECT_EQ(portdriver::NoDataText(PortName(1)), "COM2: no data to write (null pointer)");
    EXPECT_EQ(NotOpenText(-1), "Serial port handle -1 is not open");
}

}  // namespace
}  // namespace serialport
