// Reports through faultlib32.dll.  Windows code only, yet free of windows.h, whose IgnoreError
// enumerator clashes with the error library's import of that name.
#include "hostenv/ports/common/win32/FailureReport.h"

#include <cstring>

#include "abi/PString.h"
#include "abi/faultlib32Imports.h"

namespace portdriver::win32 {

void ReportToErrorLibrary(std::int32_t code, std::string_view text, std::uint32_t systemError) noexcept
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = code;
    StorePString(record.ErrorText, text);
    record.SystemError = systemError;
    Bool8 raise = 0;
    ProcessErrorRec(&record, &raise, 0);
}

}  // namespace portdriver::win32
