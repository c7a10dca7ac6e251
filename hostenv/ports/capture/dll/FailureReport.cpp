// The capture port's failed-write report.
#include "hostenv/ports/capture/dll/FailureReport.h"

#include <string>

#include "abi/PString.h"
#include "abi/faultlib32Imports.h"
#include "abi/portdriver.h"

namespace capture::dll {

void ReportWriteFailure(std::int32_t h, std::uint32_t systemError)
{
    ErrorRec record{};
    record.RecSize = kErrorRecSize;
    record.ErrorCode = portdriver::kWriteFailedCode;
    StorePString(record.ErrorText, "Capture port " + std::to_string(h) + ": write failed");
    record.SystemError = systemError;
    // The answer whether to raise is not acted on: a port driver signals the failure through
    // the error library's last error, which the caller reads.
    Bool8 raise = 0;
    ProcessErrorRec(&record, &raise, 0);
}

}  // namespace capture::dll
