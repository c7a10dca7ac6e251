// Reports a failed write through faultlib32.dll.  Windows code only, yet free of windows.h,
// whose IgnoreError enumerator clashes with the error library's import of that name.
#include "hostenv/ports/common/win32/FailureReport.h"

#include <cstring>

#include "abi/PString.h"
#include "abi/faultlib32Imports.h"
#include "abi/portdriver.h"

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
