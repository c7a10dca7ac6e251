// Whole slips through the exports of the real sp298.dll, with the stand-in libraries: the
// parameters in a parameter file, the port binding naming the capture port driver, whose
// captured bytes and call log show what the printer would receive and through which function.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "tests/driver/DriverHost.h"
#include "tests/support/HexText.h"

using namespace testhost;

namespace {

using testing_support::HexText;

// Feeds print buffers in the driver's ESC notation to sp298.dll and compares what reaches a
// capturing port driver. Open writes the parameter file, points CFGSTORE_FILE at it and resets the
// port library before loading the driver, so the log starts with the driver's own calls. Fixture
// and driver share that one loaded port module: Print sends bytes in through the driver, Captured
// and Writes read them back through control exports. SetUp must run before Open, and TearDown
// releases what both loaded.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

using hostenv::win32::ResolveExport;

struct SlipFixture : ::testing::Test {
    ErrorLibraryControl Errors;
    DriverExports Driver;
    HMODULE Capture = nullptr;
    std::string Folder;
    std::int32_t Printer = 0;

    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        Folder = std::string(temp) + "sp298-e2e-" + std::to_string(GetCurrentProcessId()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        CreateDirectoryA(Folder.c_str(), nullptr);
        ASSERT_TRUE(Errors.Load());
        Errors.Reset();
        Errors.SetErrorFile("");
    }
    void TearDown() override
    {
        Driver.Free();
        if (Capture != nullptr)
            FreeLibrary(Capture);
        Errors.Free();
    }
    // Writes the parameter file (the port binding names portLibrary, port 0, then the given
    // parameter lines), loads the capture port and the driver and opens device 0.
    void Open(const std::string& portLibrary, const std::string& parameters = "")
    {
        const std::string file = Folder + "\\cfgstore.ini";
        std::ofstream(file) << "[sp298.dll 0]\nport = " << portLibrary << " 0\n" << parameters;
        SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());
        Capture = LoadLibraryA(portLibrary.c_str());
        ASSERT_NE(Capture, nullptr) << portLibrary;
        ResolveExport<capture::control::ResetFn>(Capture, capture::control::kReset)();
        ResolveExport<capture::control::SetFolderFn>(Capture, capture::control::kSetFolder)(Folder.c_str());
        ASSERT_TRUE(Driver.Load("sp298.dll"));
        Printer = Driver.InitPrinter(0);
        ASSERT_EQ(Printer, 1);
    }
    bool Print(const std::vector<std::uint8_t>& buffer)
    {
        return Driver.PrintingWithRes(Printer, buffer.data(), static_cast<std::int32_t>(buffer.size())) != 0;
    }
    std::string Captured() const
    {
        std::vector<std::uint8_t> bytes(65536);
        const std::int32_t n = ResolveExport<capture::control::GetBytesFn>(Capture, capture::control::kGetBytes)(
            0, bytes.data(), static_cast<std::int32_t>(bytes.size()));
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return HexText(bytes);
    }
    // The write calls of the log: "Print(0, 3) 1B 21 01" and the like.
    std::vector<std::string> Writes() const
    {
        auto count = ResolveExport<capture::control::GetLogCountFn>(Capture, capture::control::kGetLogCount);
        auto line = ResolveExport<capture::control::GetLogLineFn>(Capture, capture::control::kGetLogLine);
        std::vector<std::string> writes;
        char buffer[1024];
        for (std::int32_t i = 0; i < count(0); ++i)
            if (line(0, i, buffer, sizeof buffer)) {
                const std::string text = buffer;
                if (text.rfind("Print(", 0) == 0 || text.rfind("PrintEscapeSeq(", 0) == 0)
                    writes.push_back(text);
            }
        return writes;
    }
};

// The 18 input bytes become 22: ESC 1 gives 1B 21 01, ESC 5 gives 1B 21 21, ESC P with the digit 2
// gives 1B 64 02, and ESC 9 gives the last six bytes. The ESC 00 pair ends the number and prints
// nothing itself; text and line ends pass unchanged.
const std::vector<std::uint8_t> kSampleSlip = {0x1B, 0x31, 0x41, 0x42, 0x0D, 0x0A, 0x1B, 0x35, 0x43,
                                               0x0D, 0x0A, 0x1B, 0x50, 0x32, 0x1B, 0x00, 0x1B, 0x39};
const char* kSampleBytes = "1B 21 01 41 42 0D 0A 1B 21 21 43 0D 0A 1B 64 02 1B 46 00 0C 1B 71";

}  // namespace

TEST_F(SlipFixture, TheSampleSlipAsOneBlockWithoutAnEscapeChannel)
{
    Open("capturenoesc.dll");
    EXPECT_TRUE(Print(kSampleSlip));
    EXPECT_EQ(Captured(), kSampleBytes);
    EXPECT_EQ(Writes(), std::vector<std::string>{std::string("Print(0, 22) ") + kSampleBytes});
}

// The function changes wherever text and commands meet. The feed and the end of form are
// neighbouring commands, so their 3 and 6 bytes arrive as one call of 9.
TEST_F(SlipFixture, TheSampleSlipAsFiveChunksThroughTheirFunctions)
{
    Open("capture.dll");
    EXPECT_TRUE(Print(kSampleSlip));
    EXPECT_EQ(Captured(), kSampleBytes);
    EXPECT_EQ(Writes(), (std::vector<std::string>{
                            "PrintEscapeSeq(0, 3) 1B 21 01", "Print(0, 4) 41 42 0D 0A", "PrintEscapeSeq(0, 3) 1B 21 21",
                            "Print(0, 3) 43 0D 0A", "PrintEscapeSeq(0, 9) 1B 64 02 1B 46 00 0C 1B 71"}));
}

TEST_F(SlipFixture, SettingsAndCommandsOfTheModel)
{
    struct Row {
        const char* Why;
        const char* Parameters;
        std::string Buffer;
        const char* Expected;
    };
    const Row rows[] = {
        {"a new printer: height still open", "", "\x1B" "4", "1B 21 11"},
        {"print modes after ESC 1", "", "\x1B" "1\x1B" "5\x1B" "3\x1B" "4\x1B" "2",
         "1B 21 01 1B 21 21 1B 21 31 1B 21 11 1B 21 01"},
        {"header from parameter 1", "1 = 1B 40 1B 21 00\n", "\x1B" "1", "1B 40 1B 21 00"},
        {"default header with parameter 2 = 2", "2 = 2\n", "\x1B" "1", "1B 21 00"},
        {"end of form with parameter 9", "9 = 1\n", "\x1B" "9", "1B 46 01 0C 1B 71"},
        {"end of form by default", "", "\x1B" "7", "1B 46 00 0C 1B 71"},
        // A value that is no number means the parameter's default, whatever came before it.
        {"parameter 2 as text after line speed 1", "0 = 1\n2 = abc\n", "\x1B" "1", "1B 21 01"},
        {"parameter 2 as text after line speed 3", "0 = 3\n2 = abc\n", "\x1B" "1", "1B 21 01"},
        {"parameter 9 as text after print mode base 1", "2 = 1\n9 = abc\n", "\x1B" "9", "1B 46 00 0C 1B 71"},
        {"'P' above 255 feeds 255 lines", "", "\x1B" "P300\x1B" "x", "1B 64 FF"},
        {"'P' below 0 feeds nothing", "", "\x1B" "P-1\x1B" "x", ""},
        {"'V' pin 1", "", "\x1B" "V1\x1B" "x", "1B 70 01 30 EF"},
        {"'V' other pins are pin 0", "", "\x1B" "V5\x1B" "x", "1B 70 00 30 EF"},
        {"character sets selected by '@' and 'A'", "3 = 1B 52 07\n6 = 1B 52 00\n", "\x1B" "@\x1B" "A",
         "1B 52 07 1B 52 00"},
        {"Cyrillic 1251 arrives as 866", "", "\xC0\xE0\xA8\xB8", "80 A0 F0 F1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Why);
        TearDown();
        SetUp();
        Open("capturenoesc.dll", row.Parameters);
        EXPECT_TRUE(Print(Bytes(row.Buffer)));
        EXPECT_EQ(Captured(), row.Expected);
    }
}

TEST_F(SlipFixture, LineSpeedFromParameterZero)
{
    struct Row { const char* Parameters; const char* Speed; };
    for (const Row row : {Row{"", "9600"}, Row{"0 = 0\n", "1200"}, Row{"0 = 4\n", "19200"}, Row{"0 = 7\n", "4800"},
                          Row{"0 = abc\n", "9600"}}) {
        TearDown();
        SetUp();
        Open("capturenoesc.dll", row.Parameters);
        auto count = ResolveExport<capture::control::GetLogCountFn>(Capture, capture::control::kGetLogCount);
        auto line = ResolveExport<capture::control::GetLogLineFn>(Capture, capture::control::kGetLogLine);
        bool seen = false;
        char buffer[512];
        for (std::int32_t i = 0; i < count(0); ++i)
            if (line(0, i, buffer, sizeof buffer) && std::string(buffer).find("InitPrinter(") == 0)
                seen = std::string(buffer).find(std::string(", ") + row.Speed + ")") != std::string::npos;
        EXPECT_TRUE(seen) << "open with line speed " << row.Speed;
    }
}

// The mode byte outlives a print call: the second buffer leaves it at 21, so only the X (58) is
// added to the capture.
TEST_F(SlipFixture, StatesCarryAcrossBuffers)
{
    Open("capturenoesc.dll");
    EXPECT_TRUE(Print(Bytes("\x1B" "1\x1B" "5")));
    EXPECT_TRUE(Print(Bytes("\x1B" "5X")));
    EXPECT_EQ(Captured(), "1B 21 01 1B 21 21 58") << "the second ESC 5 is already in force";
}

TEST_F(SlipFixture, APauseSplitsTheSlipIntoTwoPassesWithTheWaitBetween)
{
    Open("capturenoesc.dll");
    const DWORD start = GetTickCount();
    EXPECT_TRUE(Print(Bytes("A\x1BW250\x1B\x1B" "B")));
    const DWORD elapsed = GetTickCount() - start;
    EXPECT_EQ(Captured(), "41 42");
    EXPECT_EQ(Writes(), (std::vector<std::string>{"Print(0, 1) 41", "Print(0, 1) 42"}));
    // The wait happens inside the print call. The limit sits 10 ms below the pause because
    // GetTickCount advances in coarse steps.
    EXPECT_GE(elapsed, 240u) << "the printer waits 250 ms between the passes";
}

TEST_F(SlipFixture, TheDrawerAndTheStatus)
{
    Open("capture.dll");
    Driver.OpenDrawer(Printer);
    EXPECT_EQ(Writes(), std::vector<std::string>{"PrintEscapeSeq(0, 5) 1B 70 00 30 EF"});
    // The first four bytes are the record's size, 12 in little-endian order. The filler 9 differs
    // from each expected value, so a checked byte the driver leaves untouched fails the test.
    std::uint8_t record[12] = {12, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9};
    Driver.GetStatus(Printer, reinterpret_cast<StatusRecord*>(record));
    EXPECT_EQ(record[4], 0) << "ready";
    EXPECT_EQ(record[7], 1) << "ModelFlag of the SP-298";
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(record[i], 0);
}

// Only device 5 is bound, so opening device 0 must answer -1. Open is not used because it requires
// handle 1; Capture stays null and TearDown skips it.
TEST_F(SlipFixture, NoPortBindingMeansNoPrinter)
{
    const std::string file = Folder + "\\cfgstore.ini";
    std::ofstream(file) << "[sp298.dll 5]\nport = capture.dll 0\n";
    SetEnvironmentVariableA("CFGSTORE_FILE", file.c_str());
    ASSERT_TRUE(Driver.Load("sp298.dll"));
    EXPECT_EQ(Driver.InitPrinter(0), -1);
}
