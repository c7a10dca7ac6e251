// A test with faultlib32.dll freshly loaded: no settings file, no error file, unless the test
// says otherwise and loads the DLL again.  Windows tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "abi/faultlib32.h"
#include "hostenv/faultlib32/tests/win32/LoadedFaultlib.h"
#include "hostenv/faultlib32/tests/win32/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace faultlib::testing {

using testing_support::FileExists;
using testing_support::ReadWholeFile;
using testing_support::TempFolder;
using testing_support::WriteWholeFile;

constexpr const char* kSettingsVariable = "FAULTLIB32_INI";
constexpr const char* kErrorFileVariable = "FAULTLIB32_LOG";

ErrorRec MakeRecord(std::int32_t code, std::string_view text);

class DllTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets or removes the two variables the DLL reads at load, then loads it again.
    void LoadWith(const std::optional<std::string>& settingsPath, const std::optional<std::string>& errorFile);
    void Load();
    // Frees the DLL (until the next Load).
    void Unload();

    // One plain report; answers *raise (pre-filled with 0xCC).
    Bool8 Process(std::int32_t code, std::string_view text = "text");
    // The latest report's code and text from the control interface.
    bool LastReport(std::int32_t back, std::int32_t& code, std::string& text);

    const faultlib::Api& Api() const { return dll_->Api; }
    const Control& Ctl() const { return dll_->Ctl; }
    HMODULE Module() const { return dll_->Module(); }

    TempFolder temp_{"faultlib32_test_"};

private:
    std::unique_ptr<ScopedEnvironment> settingsVariable_;
    std::unique_ptr<ScopedEnvironment> errorFileVariable_;
    std::unique_ptr<LoadedFaultlib> dll_;
};

}  // namespace faultlib::testing
