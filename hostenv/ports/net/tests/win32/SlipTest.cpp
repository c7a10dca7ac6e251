// The whole sample slip through the real sp298.dll into a printer on the loopback interface,
// on both of the driver's output paths: commands through PrintEscapeSeq (NETPORT.DLL) and
// everything through Print (netportnoesc.dll, the same driver without PrintEscapeSeq); the
// status the driver reads, and a host's reprint after the printer closed.  Windows tests only.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "abi/sp298.h"
#include "hostenv/ports/net/tests/win32/NetFixture.h"
#include "tests/driver/DriverHost.h"

namespace netport::testing {
namespace {

// The sample slip of the driver's README: ESC 1, "AB", CR LF, ESC 5, "C", CR LF, feed 2 lines,
// end of form; and the bytes the SP-298 receives for it.
const Bytes kSampleSlip = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                           0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
const Bytes kSampleBytes = {0x1B, 0x21, 0x01, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x21, 0x21, 0x43,
                            0x0D, 0x0A, 0x1B, 0x64, 0x02, 0x1B, 0x46, 0x00, 0x0C, 0x1B, 0x71};

class SlipTest : public NetTest {
protected:
    void TearDown() override
    {
        if (Printer > 0)
            Driver.Done(Printer);
        Driver.Free();
        NetTest::TearDown();
    }

    // Device 0 bound to port 0 of portDriver, which points at the far end; the driver loaded
    // and the printer open.
    void OpenPrinter(const char* portDriver)
    {
        Listening();
        const std::string parameters = Folder() + "\\cfgstore.ini";
        std::ofstream(parameters) << "[sp298.dll 0]\nport = " << portDriver << " 0\n";
        SetEnvironmentVariableA("CFGSTORE_FILE", parameters.c_str());
        ASSERT_TRUE(Driver.Load("sp298.dll")) << "sp298.dll, error " << GetLastError();
        Printer = Driver.InitPrinter(0);
        ASSERT_EQ(Printer, 1) << "the printer did not open through " << portDriver;
        ASSERT_TRUE(Far().Accept(kPatienceMs));
    }

    bool PrintSlip() const
    {
        return Driver.PrintingWithRes(Printer, kSampleSlip.data(), static_cast<std::int32_t>(kSampleSlip.size())) != 0;
    }

    StatusRecord Status() const
    {
        StatusRecord record{};
        record.Size = sizeof(record);
        Driver.GetStatus(Printer, &record);
        return record;
    }

    testhost::DriverExports Driver;
    std::int32_t Printer = 0;
};

TEST_F(SlipTest, TheSampleSlipArrivesWholeOnBothOutputPaths)
{
    struct Row {
        const char* PortDriver;
        const char* Path;
    };
    const Row rows[] = {{"NETPORT.DLL", "commands through PrintEscapeSeq"}, {"netportnoesc.dll", "everything through Print"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Path);
        OpenPrinter(row.PortDriver);
        EXPECT_TRUE(PrintSlip());
        EXPECT_EQ(ToHex(Far().Read(kSampleBytes.size(), kPatienceMs)), ToHex(kSampleBytes));
        ASSERT_TRUE(WaitFor([&] { return Status().BufNotEmpty == 0; }));
        const StatusRecord status = Status();
        EXPECT_EQ(status.NotReady, 0);
        EXPECT_EQ(status.OutStopped, 0);
        EXPECT_EQ(status.ModelFlag, 1);
        Driver.Done(Printer);
        Printer = 0;
        Driver.Free();
        EXPECT_TRUE(Far().Read(1, 500).empty()) << "nothing but the slip";
    }
}

// The driver sends every chunk of a pass even after one of them failed.  Through the memory
// path a pass is one Print, so the Print told of the loss is the whole slip and the reprint
// arrives alone.  Through the escape path the pass is five Prints: the first is told, the
// second connects again, and the rest of the failed slip goes out before the reprint.
TEST_F(SlipTest, AHostsReprintWorksWithoutClosingThePrinter)
{
    struct Row {
        const char* PortDriver;
        std::size_t FirstChunk;  // the bytes of the Print that is told of the loss
    };
    const Row rows[] = {{"netportnoesc.dll", kSampleBytes.size()}, {"NETPORT.DLL", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.PortDriver);
        OpenPrinter(row.PortDriver);
        EXPECT_TRUE(PrintSlip());
        EXPECT_EQ(ToHex(Far().Read(kSampleBytes.size(), kPatienceMs)), ToHex(kSampleBytes));

        ASSERT_TRUE(Far().Close());
        ASSERT_TRUE(WaitFor([&] { return Status().NotReady == 1; })) << "the driver sees a printer that closed";
        EXPECT_FALSE(PrintSlip()) << "the print after the loss fails, so the host knows";
        EXPECT_TRUE(PrintSlip()) << "the reprint connects again";
        ASSERT_TRUE(Far().Accept(kPatienceMs));
        Bytes expected(kSampleBytes.begin() + static_cast<std::ptrdiff_t>(row.FirstChunk), kSampleBytes.end());
        expected.insert(expected.end(), kSampleBytes.begin(), kSampleBytes.end());
        EXPECT_EQ(ToHex(Far().Read(expected.size() + 1, 1000)), ToHex(expected));
        EXPECT_EQ(Status().NotReady, 0);
        Driver.Done(Printer);
        Printer = 0;
        Driver.Free();
    }
}

}  // namespace
}  // namespace netport::testing
