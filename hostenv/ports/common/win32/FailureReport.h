// Reports of a port driver to the error library, on the calling thread.  Windows code only.
#pragma once

#include <cstdint>
#include <string_view>

#include "abi/portdriver.h"

namespace portdriver::win32 {

// Processes a report of code with the text (cut to 255 bytes) and the system error, so that
// the error library's LastError answers code on this thread.  The library's "raise" answer is
// not acted on here: the caller of Print learns of a failure from LastError.
void ReportToErrorLibrary(std::int32_t code, std::string_view text, std::uint32_t systemError) noexcept;

// A host's input callback that raised, reported by the port driver that called it; a code
// of the port drivers' own, next to the write failure's.
constexpr std::int32_t kInputCallbackFaultCode = 3659;

// A failed write: code 3658.
inline void ReportWriteFailure(std::string_view text, std::uint32_t systemError) noexcept
{
    ReportToErrorLibrary(kWriteFailedCode, text, systemError);
}

}  // namespace portdriver::win32
