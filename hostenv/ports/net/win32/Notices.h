// NETPORT.DLL's notices to the error library: lines of netport.ini it cannot read and why an
// open failed.  Windows code only.
#pragma once

#include <string>

namespace netport::win32 {

// Processes a report with code 3701 and the text (cut to 255 bytes) on the calling thread.
// The report informs: the library's "raise" answer is not acted on.
void ReportNotice(const std::string& text) noexcept;

}  // namespace netport::win32
