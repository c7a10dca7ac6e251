// The capture port driver's instance and its failure report.
#include "hostenv/ports/capture/dll/Driver.h"

#include <memory>

#include "abi/PString.h"
#include "abi/faultlib32.h"

#include "hostenv/ports/capture/core/StateSetting.h"

extern "C" {
// faultlib32.dll, imported.
__declspec(dllimport) void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t reserved);
}

namespace capture::dll {

namespace {
constexpr std::int32_t kWriteFailedCode = 3658;
Driver* gDriver = nullptr;

// The driver with the starting state of CAPTURE_STATE; each port's log says what became of it.
Driver* MakeDriver()
{
    std::unique_ptr<Driver> driver(new Driver);
    const std::string setting = EnvironmentValue(capture::kStateVariable);
    if (!setting.empty()) {
        std::string error;
        const bool applied = capture::ApplyStateSetting(setting, driver->Core, error);
        driver->Core.SetOpenNote(std::string(capture::kStateVariable) + (applied ? " applied: " + setting
                                                                                 : " ignored: " + error));
    }
    return driver.release();
}

}  // namespace

Driver& TheDriver() { return *gDriver; }

bool CreateDriver()
{
    if (gDriver == nullptr) {
        try {
            gDriver = MakeDriver();
        } catch (...) {
            gDriver = nullptr;
        }
    }
    return gDriver != nullptr;
}

void DestroyDriver()
{
    delete gDriver;
    gDriver = nullptr;
}

void ReportWriteFailure(std::int32_t h)
{
    ErrorRec record{};
    record.RecSize = kErrorRecSize;
    record.ErrorCode = kWriteFailedCode;
    StorePString(record.ErrorText, "Capture port " + std::to_string(h) + ": write failed");
    record.SystemError = GetLastError();
    // The answer whether to raise is not acted on: a port driver signals the failure through
    // the error library's last error, which the caller reads.
    Bool8 raise = 0;
    ProcessErrorRec(&record, &raise, 0);
}

}  // namespace capture::dll
