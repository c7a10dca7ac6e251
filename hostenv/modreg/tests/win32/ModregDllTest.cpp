// MODREG.DLL loaded by name under Wine, as a driver loads it, every export resolved by name.
// It registers CFGSTORE.DLL, a real library from the same folder.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "abi/PString.h"
#include "abi/modreg.h"
#include "hostenv/modreg/ModregControl.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "tests/support/DebugOutput.h"
#include "tests/support/TempFolder.h"

namespace {

using ::testing::HasSubstr;

using modreg::GetDLLInfoFn;
using modreg::RegisterDLLsFn;
using modreg::UnRegisterDLLFn;

// Cases below also spell this name in other letter cases and expect the same registration, so a
// library put here must keep those spellings in step.
constexpr const char* kLibrary = "CFGSTORE.DLL";

using hostenv::win32::ResolveExport;

class ModregDll : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = LoadLibraryA("MODREG.DLL");
        ASSERT_NE(module_, nullptr) << "MODREG.DLL not loaded, error " << GetLastError();
        Register = ResolveExport<RegisterDLLsFn>(module_, "RegisterDLLs");
        Info = ResolveExport<GetDLLInfoFn>(module_, "GetDLLInfo");
        Unregister = ResolveExport<UnRegisterDLLFn>(module_, "UnRegisterDLL");
        Refuse = ResolveExport<modreg::control::RefuseFn>(module_, modreg::control::kRefuse);
        ClearRefusals = ResolveExport<modreg::control::ClearRefusalsFn>(module_, modreg::control::kClearRefusals);
        Count = ResolveExport<modreg::control::GetRegistrationCountFn>(module_, modreg::control::kGetRegistrationCount);
        LogLines = ResolveExport<modreg::control::GetLogLinesFn>(module_, modreg::control::kGetLogLines);
        ASSERT_TRUE(Register && Info && Unregister && Refuse && ClearRefusals && Count && LogLines);
        ClearRefusals();
        ASSERT_EQ(Count(kLibrary), 0) << "an earlier test left a registration open";
        ASSERT_EQ(GetModuleHandleA(kLibrary), nullptr) << "CFGSTORE.DLL is loaded already";
    }
    void TearDown() override
    {
        if (module_ != nullptr)
            FreeLibrary(module_);
    }

    // The id goes in by reference so that a test can preset it and see whether a failed call left
    // it alone.
    std::int32_t RegisterLibrary(const char* name, std::int32_t& id)
    {
        // This PString ends with the call, yet the first test reads the description from the
        // record afterwards, so the DLL has to hold text of its own.
        const PString description("Driver parameters provider");
        return Register(name, 0, 65534, 0, &id, 0, description.Bytes);
    }
    // Each line comes with its newline: LastLog(1) after a refusal is exactly "RegisterDLLs
    // CFGSTORE.DLL: refused\n".
    std::string LastLog(std::int32_t lines)
    {
        char buffer[4096];
        LogLines(lines, buffer, sizeof(buffer));
        return buffer;
    }

    RegisterDLLsFn Register = nullptr;
    GetDLLInfoFn Info = nullptr;
    UnRegisterDLLFn Unregister = nullptr;
    modreg::control::RefuseFn Refuse = nullptr;
    modreg::control::ClearRefusalsFn ClearRefusals = nullptr;
    modreg::control::GetRegistrationCountFn Count = nullptr;
    modreg::control::GetLogLinesFn LogLines = nullptr;

private:
    HMODULE module_ = nullptr;
};

TEST_F(ModregDll, ExportsByOrdinal)
{
    // SetUp has loaded the DLL already, so this borrowed handle is valid and needs no FreeLibrary.
    const HMODULE module = GetModuleHandleA("MODREG.DLL");
    const struct {
        const char* Name;
        WORD Ordinal;
    } exports[] = {{"RegisterDLLs", 1}, {"GetDLLInfo", 2}, {"UnRegisterDLL", 3},
                   {modreg::control::kRefuse, 100}, {modreg::control::kClearRefusals, 101},
                   {modreg::control::kGetRegistrationCount, 102}, {modreg::control::kGetLogLines, 103}};
    for (const auto& e : exports) {
        SCOPED_TRACE(e.Name);
        const FARPROC byName = GetProcAddress(module, e.Name);
        // Without this check a missing name and a missing ordinal would both give null, and the
        // comparison below would pass.
        EXPECT_NE(byName, nullptr);
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(e.Ordinal)), byName);
    }
}

// Registering loads the library; the record carries its handle; the second registration
// shares the record, and only the last UnRegisterDLL frees the library.
TEST_F(ModregDll, RegistersCountsAndFreesOnTheLastUnregister)
{
    std::int32_t first = 0;
    ASSERT_EQ(RegisterLibrary(kLibrary, first), 1);
    const HMODULE loaded = GetModuleHandleA(kLibrary);
    ASSERT_NE(loaded, nullptr);
    // The stand-in's record goes on past the head that a driver reads.
    const auto* record = reinterpret_cast<const modreg::DllInfoRecord*>(Info(first));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Module, loaded);
    EXPECT_EQ(LoadPString(record->Name), kLibrary);
    EXPECT_EQ(LoadPString(record->Description), "Driver parameters provider");
    EXPECT_EQ(Count(kLibrary), 1);

    std::int32_t second = 0;
    // The other spelling must find the same record: same id, and a count of 2 instead of a second
    // entry with a count of 1.
    ASSERT_EQ(RegisterLibrary("cfgstore.dll", second), 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(Count("Cfgstore.Dll"), 2);

    // Unregistering goes by module handle, not by id. The count runs 2, 1, 0, and the library has
    // to stay loaded at 1.
    EXPECT_EQ(Unregister(loaded), 1);
    EXPECT_EQ(Count(kLibrary), 1);
    EXPECT_EQ(GetModuleHandleA(kLibrary), loaded) << "freed before its last UnRegisterDLL";
    EXPECT_EQ(Unregister(loaded), 1);
    EXPECT_EQ(Count(kLibrary), 0);
    EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr) << "still loaded after its last UnRegisterDLL";
    EXPECT_EQ(Info(first), nullptr);
    // Two lines are fetched and searched for a part, so the freeing line may be either of the last
    // two.
    EXPECT_THAT(LastLog(2), HasSubstr("(CFGSTORE.DLL): count 0, freeing\n"));
}

TEST_F(ModregDll, RefusedNameIsNotLoaded)
{
    // Refused in lower case and registered in upper case, so the match has to ignore case.
    Refuse("cfgstore.dll");
    std::int32_t id = 12345;
    // Any answer below 1 counts as a refusal here, while the failures in the next test must answer
    // exactly 0.
    EXPECT_LT(RegisterLibrary(kLibrary, id), 1);
    EXPECT_EQ(id, 12345);
    EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
    EXPECT_EQ(Count(kLibrary), 0);
    EXPECT_EQ(LastLog(1), "RegisterDLLs CFGSTORE.DLL: refused\n");

    ClearRefusals();
    ASSERT_EQ(RegisterLibrary(kLibrary, id), 1);
    // Gives the registration back, or the next SetUp would stop on a count of 1.
    EXPECT_EQ(Unregister(static_cast<HMODULE>(Info(id)->Module)), 1);
}

TEST_F(ModregDll, FailuresAnswerZeroOrNull)
{
    // One id serves the failing calls below; 12345 must still be there after them.
    std::int32_t id = 12345;
    EXPECT_EQ(RegisterLibrary("NO_SUCH_LIBRARY.DLL", id), 0);
    // The expected text stops before the error number, so the test doesn't depend on which code
    // the loader gives.
    EXPECT_THAT(LastLog(1), HasSubstr("RegisterDLLs NO_SUCH_LIBRARY.DLL: LoadLibraryA failed, error "));
    EXPECT_EQ(RegisterLibrary("", id), 0);
    // The library itself is a good one, so only the null arguments can make this fail, and the
    // GetModuleHandleA check below shows that it wasn't left loaded.
    EXPECT_EQ(Register(kLibrary, 0, 65534, 0, nullptr, 0, nullptr), 0);
    EXPECT_EQ(id, 12345);
    EXPECT_EQ(GetModuleHandleA(kLibrary), nullptr);
    EXPECT_EQ(Info(0), nullptr);
    EXPECT_EQ(Info(-1), nullptr);
    EXPECT_EQ(Info(1000000), nullptr);
    EXPECT_EQ(Unregister(nullptr), 0);
    EXPECT_EQ(Unregister(GetModuleHandleA("kernel32.dll")), 0);  // loaded, but never registered
    EXPECT_EQ(Count(nullptr), 0);
    // The filler shows whether a call with size 0 writes even a terminating zero.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(LogLines(5, nullptr, 100), 0);
    EXPECT_EQ(LogLines(5, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
}

// The log goes to the file that MODREG_LOG names at the time of each line.
TEST_F(ModregDll, LogFileNamedByTheSetting)
{
    char temp[MAX_PATH];
    ASSERT_GT(GetTempPathA(sizeof(temp), temp), 0u);
    // The process id keeps test processes that run at the same time out of each other's file.
    const std::string path = std::string(temp) + "modreg_test_" + std::to_string(GetCurrentProcessId()) + ".log";
    DeleteFileA(path.c_str());
    ASSERT_TRUE(SetEnvironmentVariableA("MODREG_LOG", path.c_str()));
    // Refuse writes a log line without loading a library; the next SetUp clears the refusal.
    Refuse("LOGGED.DLL");
    ASSERT_TRUE(SetEnvironmentVariableA("MODREG_LOG", nullptr));
    Refuse("NOT_LOGGED.DLL");

    std::string text;
    // Sharing for writing lets this open succeed even if a handle with write access to the file is
    // still open.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char chunk[512];
    DWORD read = 0;
    // ReadFile reports the end of a file as success with 0 bytes, so both conditions are needed.
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        text.append(chunk, read);
    CloseHandle(file);
    DeleteFileA(path.c_str());
    // Comparing the whole text also proves that the second name stayed out. Lines in the file end
    // in \r\n, those from LogLines in \n.
    EXPECT_EQ(text, "refusing LOGGED.DLL\r\n");
}

// A log file that another program holds without sharing loses its lines: the debugger is told
// once with the path and the system's reason, and the first line written afterwards comes
// after a line telling how many were lost.
TEST_F(ModregDll, LinesTheLogFileDidNotTakeAreNotedOnceAndCountedInTheNextLine)
{
    const testing_support::TempFolder folder("modreg_test_");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = folder.File("held.log");
    ASSERT_TRUE(SetEnvironmentVariableA("MODREG_LOG", path.c_str()));
    const testing_support::CapturedDebugOutput debugger;
    ASSERT_TRUE(debugger.Ready());
    {
        const platform::win32::FileHandle held(
            CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(held) << GetLastError();
        Refuse("FIRST.DLL");
        Refuse("SECOND.DLL");
    }
    const std::vector<std::string> notes = debugger.TextsStartingWith("modreg: cannot write");
    ASSERT_EQ(notes.size(), 1u) << "one note for one file and cause";
    EXPECT_EQ(notes[0].rfind("modreg: cannot write the log file " + path + ": ", 0), 0u) << notes[0];
    EXPECT_THAT(notes[0], HasSubstr("(system error 32)")) << "a sharing violation";
    EXPECT_THAT(LastLog(2), HasSubstr("refusing FIRST.DLL\nrefusing SECOND.DLL\n")) << "the history keeps them";

    Refuse("THIRD.DLL");
    Refuse("FOURTH.DLL");
    ASSERT_TRUE(SetEnvironmentVariableA("MODREG_LOG", nullptr));
    const std::string text = testing_support::ReadWholeFile(path);
    const std::string notice = "2 lines lost before this one: the log file " + path + " could not be written: ";
    EXPECT_EQ(text.rfind(notice, 0), 0u) << text;
    EXPECT_THAT(text, HasSubstr("(system error 32)\r\nrefusing THIRD.DLL\r\nrefusing FOURTH.DLL\r\n"));
    EXPECT_EQ(text.find("lines lost", notice.size()), std::string::npos) << "told once: " << text;
}

// A MODREG_LOG too long for the system is a file that cannot be written, told as such, not
// taken for no file at all.
TEST_F(ModregDll, ALogPathTooLongIsToldAsAFileThatCannotBeWritten)
{
    const std::string path = "C:\\" + std::string(1100, 'x') + ".log";
    ASSERT_TRUE(SetEnvironmentVariableA("MODREG_LOG", path.c_str()));
    const testing_support::CapturedDebugOutput debugger;
    ASSERT_TRUE(debugger.Ready());
    Refuse("LONG.DLL");
    ASSERT_TRUE(SetEnvironmentVariableA("MODREG_LOG", nullptr));
    const std::vector<std::string> notes = debugger.TextsStartingWith("modreg: cannot write the log file " + path + ": ");
    EXPECT_EQ(notes.size(), 1u);
}

}  // namespace
