// Keeps the calling thread's Windows last error across a scope.  Windows code only.
#include "hostenv/faultlib32/dll/KeepSystemError.h"

#include <windows.h>

namespace faultlib::dll {

KeepSystemError::KeepSystemError() noexcept : saved_(GetLastError()) {}

KeepSystemError::~KeepSystemError() { SetLastError(saved_); }

}  // namespace faultlib::dll
