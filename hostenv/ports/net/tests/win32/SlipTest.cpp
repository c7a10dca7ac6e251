// The whole sample slip through the real sp298.dll into a printer on the loopback interface,
// on both of the driver's output paths: commands through PrintEscapeSeq (NETPORT.DLL) and
// everything through Print (netportnoesc.dll, the same driver without PrintEscapeSeq); the
// status the driver reads, and a host's reprint after the printer closed or the connection
// broke in the middle of a slip.  Windows tests only.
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

// The print after the loss is told of it by its first write and ends there, on both paths:
// nothing of it goes out on the new connection, which carries exactly the reprint.
TEST_F(SlipTest, AHostsReprintWorksWithoutClosingThePrinter)
{
    for (const char* portDriver : {"netportnoesc.dll", "NETPORT.DLL"}) {
        SCOPED_TRACE(portDriver);
        OpenPrinter(portDriver);
        EXPECT_TRUE(PrintSlip());
        EXPECT_EQ(ToHex(Far().Read(kSampleBytes.size(), kPatienceMs)), ToHex(kSampleBytes));

        ASSERT_TRUE(Far().Close());
        ASSERT_TRUE(WaitFor([&] { return Status().NotReady == 1; })) << "the driver sees a printer that closed";
        EXPECT_FALSE(PrintSlip()) << "the print after the loss fails, so the host knows";
        EXPECT_TRUE(PrintSlip()) << "the reprint connects again";
        ASSERT_TRUE(Far().Accept(kPatienceMs));
        EXPECT_EQ(ToHex(Far().Read(kSampleBytes.size() + 1, 1000)), ToHex(kSampleBytes));
        EXPECT_EQ(Status().NotReady, 0);
        Driver.Done(Printer);
        Printer = 0;
        Driver.Free();
    }
}

// The sample slip with a pause after its first line: ESC 'W' 1000 ends the first pass at the ESC
// of ESC '5', which begins the second pass (the far end resets the connection during the
// pause; a second leaves room for a loaded machine).  The printer receives the sample bytes; the first
// kFirstPassBytes of them are the first pass's.
Bytes PausedSlip()
{
    Bytes slip = kSampleSlip;
    const Bytes pause = {0x1B, 'W', '1', '0', '0', '0'};
    slip.insert(slip.begin() + 6, pause.begin(), pause.end());
    return slip;
}
constexpr std::size_t kFirstPassBytes = 7;

struct PrintOnThread {
    const testhost::DriverExports* Driver;
    std::int32_t Printer;
    const Bytes* Slip;
    bool Answer = false;
};

DWORD WINAPI PrintSlipOnThread(void* parameter)
{
    auto* print = static_cast<PrintOnThread*>(parameter);
    const auto length = static_cast<std::int32_t>(print->Slip->size());
    print->Answer = print->Driver->PrintingWithRes(print->Printer, print->Slip->data(), length) != 0;
    return 0;
}

// The connection breaks in the middle of a slip: the printer resets it after K bytes of the
// first pass, while the driver waits out the pause.  The second pass's first write is told of
// the loss and ends the print, which answers false; the host's reprint of the same buffer
// connects again, and the new connection receives the whole slip once and nothing of the
// failed print's second pass.
TEST_F(SlipTest, AConnectionLostInTheMiddleOfASlipGetsOnlyTheReprint)
{
    struct Row {
        const char* PortDriver;
        std::size_t ResetAfter;  // K: the bytes of the first pass the printer reads before the reset
    };
    const Row rows[] = {{"NETPORT.DLL", 3}, {"NETPORT.DLL", kFirstPassBytes}, {"netportnoesc.dll", 3}};
    const Bytes slip = PausedSlip();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.PortDriver) + ", reset after " + std::to_string(row.ResetAfter) + " bytes");
        OpenPrinter(row.PortDriver);
        PrintOnThread print{&Driver, Printer, &slip};
        HANDLE printing = CreateThread(nullptr, 0, PrintSlipOnThread, &print, 0, nullptr);
        ASSERT_NE(printing, nullptr);
        const Bytes taken = Far().Read(row.ResetAfter, kPatienceMs);
        EXPECT_TRUE(Far().Abort());
        WaitForSingleObject(printing, INFINITE);
        CloseHandle(printing);
        const Bytes firstBytes(kSampleBytes.begin(), kSampleBytes.begin() + static_cast<std::ptrdiff_t>(row.ResetAfter));
        EXPECT_EQ(ToHex(taken), ToHex(firstBytes));
        EXPECT_FALSE(print.Answer) << "the print whose second pass was told of the loss fails";

        EXPECT_TRUE(Driver.PrintingWithRes(Printer, slip.data(), static_cast<std::int32_t>(slip.size())) != 0)
            << "the reprint connects again";
        ASSERT_TRUE(Far().Accept(kPatienceMs));
        EXPECT_EQ(ToHex(Far().Read(kSampleBytes.size(), kPatienceMs)), ToHex(kSampleBytes));
        EXPECT_TRUE(Far().Read(1, 300).empty()) << "the reprint once, nothing else";
        Driver.Done(Printer);
        Printer = 0;
        Driver.Free();
    }
}

}  // namespace
}  // namespace netport::testing
