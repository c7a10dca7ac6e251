// Reports a failed write to the error library, on the calling thread.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

namespace portdriver::win32 {

// Processes a report with code 3658, the text (cut to 255 bytes) and the system error, so
// that the error library's LastError answers 3658 on this thread.  The library's "raise"
// answer is not acted on here: the caller of Print learns of the failure from LastError.
void ReportWriteFailure(const std::string& text, std::uint32_t systemError) noexcept;

}  // namespace portdriver::win32
