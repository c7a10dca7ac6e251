// The capture port's report of a failed write, through faultlib32.dll.  Kept apart from the
// Windows headers, whose names would clash with the error library's imports.
#pragma once

#include <cstdint>

namespace capture::dll {

// Reports a failed write of a port as the port drivers' failed-write code to the error
// library on the calling thread, with the system's error.
void ReportWriteFailure(std::int32_t h, std::uint32_t systemError);

}  // namespace capture::dll
