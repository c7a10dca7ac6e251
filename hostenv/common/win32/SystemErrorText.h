// The system's words for one of its error codes.  Windows code only.
#pragma once

#include <cstdint>
#include <string>

namespace hostenv::win32 {

// "Access denied. (system error 5)": the system's message in its own language, without its
// line end, then the number; "system error N" alone when the system has no message for it.
std::string SystemErrorText(std::uint32_t error);

}  // namespace hostenv::win32
