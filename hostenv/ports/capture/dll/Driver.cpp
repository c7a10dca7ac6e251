// The capture port driver's instance and its failure report.
#include "hostenv/ports/capture/dll/Driver.h"

#include "abi/PString.h"
#include "abi/faultlib32.h"

#include <new>

extern "C" {
// faultlib32.dll, imported.
__declspec(dllimport) void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t reserved);
}

namespace capture::dll {

namespace {
constexpr std::int32_t kWriteFailedCode = 3658;
}  // namespace

namespace {
Driver* gDriver = nullptr;
}  // namespace

Driver& TheDriver() { return *gDriver; }

bool CreateDriver()
{
    if (gDriver == nullptr)
        gDriver = new (std::nothrow) Driver;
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
