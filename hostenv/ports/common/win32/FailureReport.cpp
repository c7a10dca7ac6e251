// Reports a failed write through faultlib32.dll.  Windows code only.
#include "hostenv/ports/common/win32/FailureReport.h"

#include <cstring>

#include "abi/PString.h"
#include "abi/faultlib32.h"
#include "hostenv/ports/common/core/WriteReports.h"

extern "C" {
__declspec(dllimport) void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t reserved);
}

namespace portdriver::win32 {

void ReportWriteFailure(const std::string& text, std::uint32_t systemError) noexcept
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = kWriteFailedCode;
    StorePString(record.ErrorText, text);
    record.SystemError = systemError;
    Bool8 raise = 0;
    ProcessErrorRec(&record, &raise, 0);
}

}  // namespace portdriver::win32
