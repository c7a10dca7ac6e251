// CFGSTORE.DLL loaded by name under Wine, as a driver loads it, with a parameter file of the
// test's own named by CFGSTORE_FILE.  Reports of unreadable lines are read back from
// faultlib32.dll, which the library imports.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "abi/PString.h"
#include "abi/cfgstore.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "tests/support/ErrorReportHistory.h"

namespace {

using ::testing::ElementsAre;

using cfgstore::GetParamValueFn;

// Calls GetParamValue across the DLL boundary and judges it by its result, by the marker bytes
// left in its outputs and by the reports it caused. SetUp points the library at a path of the
// test's own before loading it, WriteFile puts a version of the parameters there, Get makes one
// call, and NewReports reads what faultlib32.dll recorded since SetUp. No file exists until a test
// calls WriteFile. The markers tell an output left alone from one written with zero.
constexpr std::int32_t kIntMarker = 0x5A5A5A5A;
constexpr std::uint8_t kTextMarker = 0xEE;
constexpr std::int32_t kFileFaultCode = 3700;

using hostenv::win32::ResolveExport;

// One answer of GetParamValue on outputs pre-filled with markers.
struct Answer {
    Bool8 Result = 0;
    std::int32_t Int = kIntMarker;
    // The four bytes past a full pstring buffer hold the marker too, so TextUntouched also notices
    // a write beyond the buffer.
    std::uint8_t Text[kPStringBufferSize + 4];
    Answer() { std::memset(Text, kTextMarker, sizeof(Text)); }
    bool TextUntouched() const
    {
        for (const std::uint8_t b : Text)
            if (b != kTextMarker)
                return false;
        return true;
    }
    std::string TextValue() const { return LoadPString(Text); }
};

class CfgstoreDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        ASSERT_GT(GetTempPathA(sizeof(temp), temp), 0u);
        static int counter = 0;
        path_ = std::string(temp) + "cfgstore_test_" + std::to_string(GetCurrentProcessId()) + "_" +
                std::to_string(++counter) + ".ini";
        ASSERT_TRUE(SetEnvironmentVariableA("CFGSTORE_FILE", path_.c_str()));

        faultlib_ = LoadLibraryA("faultlib32.dll");
        ASSERT_NE(faultlib_, nullptr);
        ResolveExport<faultlib::control::SetErrorFileFn>(faultlib_, faultlib::control::kSetErrorFile)("");
        reportCount_ = ResolveExport<faultlib::control::GetReportCountFn>(faultlib_, faultlib::control::kGetReportCount);
        getReport_ = ResolveExport<faultlib::control::GetReportFn>(faultlib_, faultlib::control::kGetReport);
        ASSERT_TRUE(reportCount_ && getReport_);
        reportsBefore_ = reportCount_();

        module_ = LoadLibraryA("CFGSTORE.DLL");
        ASSERT_NE(module_, nullptr) << "CFGSTORE.DLL not loaded, error " << GetLastError();
        GetParamValue = ResolveExport<GetParamValueFn>(module_, "GetParamValue");
        ASSERT_NE(GetParamValue, nullptr);
    }
    void TearDown() override
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
        if (faultlib_ != nullptr)
            FreeLibrary(faultlib_);
        DeleteFileA(path_.c_str());
        SetEnvironmentVariableA("CFGSTORE_FILE", nullptr);
    }

    // Writes the parameter file and gives it a write time of its own, so that every version
    // has another stamp whatever the file system's time resolution.
    void WriteFile(const std::string& text)
    {
        const HANDLE file = CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        ULARGE_INTEGER when;
        // FILETIME counts units of 100 ns, so each version is stamped one second after the one
        // before: version 1 adds 10000000, version 2 adds 20000000.
        when.QuadPart = 130000000000000000ull + 10000000ull * ++version_;
        FILETIME time;
        time.dwLowDateTime = when.LowPart;
        time.dwHighDateTime = when.HighPart;
        // Set after the writing, which would otherwise put the current time back on the file.
        ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
        // The file was opened with share mode 0, so the library cannot open it until this handle
        // is closed.
        CloseHandle(file);
    }

    Answer Get(const char* key, std::int32_t set, std::int32_t number, std::int32_t textMax = 255)
    {
        Answer a;
        const PString k(key);
        a.Result = GetParamValue(k.Bytes, set, number, &a.Int, a.Text, textMax);
        return a;
    }

    // Reports processed since the test began, oldest first.
    std::vector<std::string> NewReports()
    {
        std::vector<std::string> texts;
        for (const testing_support::ErrorReport& report :
             testing_support::ErrorReportsSince(reportCount_, getReport_, reportsBefore_))
            texts.push_back(std::to_string(report.Code) + " " + report.Text);
        return texts;
    }

    const std::string& Path() const { return path_; }
    GetParamValueFn GetParamValue = nullptr;

private:
    std::string path_;
    int version_ = 0;
    HMODULE module_ = nullptr;
    HMODULE faultlib_ = nullptr;
    faultlib::control::GetReportCountFn reportCount_ = nullptr;
    faultlib::control::GetReportFn getReport_ = nullptr;
    std::int32_t reportsBefore_ = 0;
};

TEST_F(CfgstoreDll, ExportsGetParamValueAsOrdinal1)
{
    // GetModuleHandleA finds the copy SetUp loaded and adds no reference, so there is nothing to
    // free here.
    const HMODULE module = GetModuleHandleA("CFGSTORE.DLL");
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(1))),
              reinterpret_cast<void*>(GetParamValue));
}

TEST_F(CfgstoreDll, DeliversParametersOfTheFile)
{
    // The two headers spell the name in different case and the lookups below use further
    // spellings, so matching must ignore case. Number -1 asks for the port line of a set.
    WriteFile("# two printers\r\n"
              "[sp298.dll 0]\r\n"
              "port = SERIAL.DLL 0x3F8\r\n"
              "0 = 9600\r\n"
              "1 = \"1B 40\"\r\n"
              "[SP298.DLL 1]\r\n"
              "port = usb.dll $80000000\r\n");
    {
        SCOPED_TRACE("integer");
        const Answer a = Get("sp298.dll", 0, 0);
        EXPECT_EQ(a.Result, 1);
        EXPECT_EQ(a.Int, 9600);
        EXPECT_EQ(a.TextValue(), "9600");
    }
    {
        SCOPED_TRACE("text: the integer is left alone");
        const Answer a = Get("SP298.dll", 0, 1);
        EXPECT_EQ(a.Result, 1);
        EXPECT_EQ(a.Int, kIntMarker);
        EXPECT_EQ(a.TextValue(), "1B 40");
    }
    {
        SCOPED_TRACE("port binding");
        const Answer a = Get("Sp298.Dll", 0, -1);
        EXPECT_EQ(a.Result, 1);
        EXPECT_EQ(a.Int, 0x3F8);
        EXPECT_EQ(a.TextValue(), "SERIAL.DLL");
        const Answer b = Get("sp298.dll", 1, -1);
        // 0x80000000 is beyond the positive range of int32, so the bits are compared as unsigned.
        EXPECT_EQ(static_cast<std::uint32_t>(b.Int), 0x80000000u);
        EXPECT_EQ(b.TextValue(), "usb.dll");
    }
    {
        SCOPED_TRACE("text cut to textMax");
        const Answer a = Get("sp298.dll", 0, 1, 2);
        EXPECT_EQ(a.TextValue(), "1B");
        // Byte 0 holds the length and bytes 1 and 2 hold "1B", so byte 3 is the first that must
        // stay unwritten.
        EXPECT_EQ(a.Text[3], kTextMarker);
    }
    EXPECT_TRUE(NewReports().empty());
}

TEST_F(CfgstoreDll, AbsentParametersAnswerZeroAndWriteNothing)
{
    WriteFile("[sp298.dll 0]\n0 = 9600\n");
    // Each row misses in another way: number, set, key, port line, and an empty key.
    const struct {
        const char* Key;
        std::int32_t Set, Number;
    } absent[] = {{"sp298.dll", 0, 1}, {"sp298.dll", 1, 0}, {"copy.dll", 0, 0}, {"sp298.dll", 0, -1}, {"", 0, 0}};
    for (const auto& row : absent) {
        SCOPED_TRACE(::testing::Message() << row.Key << " " << row.Set << " " << row.Number);
        const Answer a = Get(row.Key, row.Set, row.Number);
        EXPECT_EQ(a.Result, 0);
        EXPECT_EQ(a.Int, kIntMarker);
        EXPECT_TRUE(a.TextUntouched());
    }
    Answer a;
    EXPECT_EQ(GetParamValue(nullptr, 0, 0, &a.Int, a.Text, 255), 0);
    EXPECT_EQ(a.Int, kIntMarker);
    // Null outputs are skipped.
    const PString key("sp298.dll");
    EXPECT_EQ(GetParamValue(key.Bytes, 0, 0, nullptr, nullptr, 255), 1);
}

TEST_F(CfgstoreDll, MissingOrEmptyFileHoldsNothing)
{
    EXPECT_EQ(Get("sp298.dll", 0, 0).Result, 0);
    WriteFile("");
    EXPECT_EQ(Get("sp298.dll", 0, 0).Result, 0);
    EXPECT_TRUE(NewReports().empty());
}

TEST_F(CfgstoreDll, ReadAgainWhenTheFileChanges)
{
    WriteFile("[sp298.dll 0]\n0 = 9600\n");
    EXPECT_EQ(Get("sp298.dll", 0, 0).Int, 9600);
    // Only the write time differs from the first version, so a check of the size alone would keep
    // answering 9600.
    WriteFile("[sp298.dll 0]\n0 = 4800\n");  // the same size
    EXPECT_EQ(Get("sp298.dll", 0, 0).Int, 4800);
    // Deleting the file must also drop the parameters already read from it.
    DeleteFileA(Path().c_str());
    EXPECT_EQ(Get("sp298.dll", 0, 0).Result, 0);
}

TEST_F(CfgstoreDll, UnreadableLinesReportedOnceValidLinesKept)
{
    WriteFile("[sp298.dll 0]\n"
              "baud = 9600\n"
              "0 = 9600\n"
              "1 = \"open\n"
              "2 = \x01\x02\n"
              "3 = " + std::string(5000, 'x') + "\n"
              "4 = fine\n");
    EXPECT_EQ(Get("sp298.dll", 0, 0).Int, 9600);
    EXPECT_EQ(Get("sp298.dll", 0, 4).TextValue(), "fine");
    EXPECT_EQ(Get("sp298.dll", 0, 1).Result, 0);
    const std::string prefix = std::to_string(kFileFaultCode) + " cfgstore: line ";
    const std::string of = " of " + Path() + ": ";
    EXPECT_THAT(NewReports(), ElementsAre(prefix + "2" + of + "parameter number or 'port' expected before '='",
                                          prefix + "4" + of + "closing quote missing",
                                          prefix + "5" + of + "unreadable character 0x01",
                                          prefix + "6" + of + "line longer than 4096 characters"));
}

// A large file of bad lines: the first ones reported one by one, the rest in one report, the
// good lines after them still read.  A file larger than the library reads holds nothing and
// is reported once.
TEST_F(CfgstoreDll, HostileFilesAreReportedBriefly)
{
    constexpr int kBadLines = 200000;
    std::string text = "[sp298.dll 0]\n";
    text.reserve(static_cast<std::size_t>(kBadLines) * 12 + 64);
    for (int i = 0; i < kBadLines; ++i)
        text += "bad line\x01\n";
    text += "0 = 9600\n";
    WriteFile(text);
    EXPECT_EQ(Get("sp298.dll", 0, 0).Int, 9600);
    EXPECT_EQ(Get("sp298.dll", 0, 0).Int, 9600);
    const std::vector<std::string> reports = NewReports();
    ASSERT_EQ(reports.size(), 21u);
    EXPECT_EQ(reports[0],
              std::to_string(kFileFaultCode) + " cfgstore: line 2 of " + Path() + ": unreadable character 0x01");
    EXPECT_EQ(reports[20], std::to_string(kFileFaultCode) + " cfgstore: " + Path() + ": " +
                               std::to_string(kBadLines - 20) + " more unreadable lines skipped");

    std::string huge = "[sp298.dll 0]\n0 = 4800\n";
    huge.resize(16 * 1024 * 1024 + 1, '\n');
    WriteFile(huge);
    EXPECT_EQ(Get("sp298.dll", 0, 0).Result, 0);
    EXPECT_EQ(Get("sp298.dll", 0, 0).Result, 0);
    const std::vector<std::string> after = NewReports();
    ASSERT_EQ(after.size(), 22u);
    EXPECT_EQ(after[21], std::to_string(kFileFaultCode) + " cfgstore: " + Path() +
                             ": 16777217 bytes, larger than the 16777216 a parameter file may hold: not read");
}

// Every export keeps the caller's last error.
TEST_F(CfgstoreDll, KeepsTheCallersLastError)
{
    // The first Get has to read the file and meets a malformed line; the second looks for an
    // absent key. The last error must survive both.
    WriteFile("[sp298.dll 0]\nbad line\n0 = 1\n");
    SetLastError(0x12345678);
    Get("sp298.dll", 0, 0);
    Get("nothing.dll", 0, 0);
    EXPECT_EQ(GetLastError(), 0x12345678u);
}

}  // namespace
