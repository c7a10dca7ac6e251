// A test with faultlib32.dll freshly loaded.  Windows tests only.
#include "hostenv/faultlib32/tests/win32/DllFixture.h"

#include <cstring>

#include "abi/PString.h"
#include "tests/support/ErrorReportHistory.h"

namespace faultlib::testing {

// Gives each test its own fresh load of faultlib32.dll. SetUp goes through LoadWith, which sets
// the two environment variables first, because the DLL reads them at load, and then calls Load.
// Process and LastReport wrap the DLL's report and history calls for the tests, and TearDown
// unloads the DLL before it lets the variables go.
ErrorRec MakeRecord(std::int32_t code, std::string_view text)
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = code;
    StorePString(record.ErrorText, text);
    return record;
}

void DllTest::SetUp()
{
    ASSERT_FALSE(temp_.Path().empty()) << "no temp folder";
    // A settings file that is not there, and no error file: tests start from the defaults and
    // leave nothing beside the test program.
    LoadWith(temp_.File("absent.ini"), std::string());
}

void DllTest::TearDown()
{
    dll_.reset();
    errorFileVariable_.reset();
    settingsVariable_.reset();
}

void DllTest::LoadWith(const std::optional<std::string>& settingsPath, const std::optional<std::string>& errorFile)
{
    // Assigning over a live pointer would build the new object first and destroy the old one after
    // it, so the old variables are ended here before new ones are set.
    dll_.reset();
    errorFileVariable_.reset();
    settingsVariable_.reset();
    settingsVariable_ = std::make_unique<ScopedEnvironment>(kSettingsVariable, settingsPath);
    errorFileVariable_ = std::make_unique<ScopedEnvironment>(kErrorFileVariable, errorFile);
    Load();
}

void DllTest::Load()
{
    // Without this the old module would still be held, and LoadLibraryA would hand it back with
    // its state instead of loading afresh.
    dll_.reset();
    dll_ = std::make_unique<LoadedFaultlib>();
    std::string missing;
    for (const std::string& name : dll_->Missing)
        missing += " " + name;
    ASSERT_TRUE(dll_->Complete()) << "missing:" << missing;
}

void DllTest::Unload() { dll_.reset(); }

Bool8 DllTest::Process(std::int32_t code, std::string_view text)
{
    const ErrorRec record = MakeRecord(code, text);
    Bool8 raise = 0xCC;
    Api().ProcessErrorRec(&record, &raise, 0);
    return raise;
}

bool DllTest::LastReport(std::int32_t back, std::int32_t& code, std::string& text)
{
    const std::optional<testing_support::ErrorReport> report = testing_support::ReadErrorReport(Ctl().GetReport, back);
    if (!report)
        return false;
    code = report->Code;
    text = report->Text;
    return true;
}

}  // namespace faultlib::testing
