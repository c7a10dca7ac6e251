// Reports of unreadable parameter file lines through the error library.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

namespace cfgstore::dll {

// Error code of every report of CFGSTORE.DLL.
constexpr std::int32_t kFileFaultCode = 3700;

// Hands one report to faultlib32.dll's ProcessErrorRec.  CFGSTORE.DLL raises nothing: the
// report informs, and the request is answered as if the line were not there.
void ReportFileFault(const std::string& text);

}  // namespace cfgstore::dll
