// Notices through faultlib32.dll.  Windows code only, yet free of windows.h, whose IgnoreError
// enumerator clashes with the error library's import of that name.
#include "hostenv/ports/net/win32/Notices.h"

#include <cstring>

#include "abi/PString.h"
#include "abi/faultlib32Imports.h"
#include "hostenv/ports/net/core/Results.h"

namespace netport::win32 {

void ReportNotice(const std::string& text) noexcept
{
    ErrorRec record;
    std::memset(&record, 0, sizeof(record));
    record.RecSize = kErrorRecSize;
    record.ErrorCode = kNoticeCode;
    StorePString(record.ErrorText, text);
    Bool8 raise = 0;
    ProcessErrorRec(&record, &raise, 0);
}

}  // namespace netport::win32
