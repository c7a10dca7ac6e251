// NETPORT.DLL's notices to the error library: lines of netport.ini it cannot read and why an
// open failed.  Windows code only.
#pragma once

#include <string_view>

#include "hostenv/ports/common/win32/FailureReport.h"
#include "hostenv/ports/net/core/Results.h"

namespace netport::win32 {

// Processes a report with code 3701 and the text (cut to 255 bytes) on the calling thread.
// The report informs: the library's "raise" answer is not acted on.
inline void ReportNotice(std::string_view text) noexcept
{
    portdriver::win32::ReportToErrorLibrary(kNoticeCode, text, 0);
}

}  // namespace netport::win32
