// Notices through faultlib32.dll.  Windows code only.
#include "hostenv/ports/net/win32/Notices.h"

#include <cstring>

#include "abi/PString.h"
#include "abi/faultlib32.h"
#include "hostenv/ports/net/core/Results.h"

extern "C" __declspec(dllimport) void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise,
                                                                 std::int32_t reserved);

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
