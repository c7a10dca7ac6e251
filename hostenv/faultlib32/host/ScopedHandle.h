// A kernel handle closed with its owner (null and INVALID_HANDLE_VALUE hold nothing).
// Windows code only.
#pragma once

#include "hostenv/common/Win32Objects.h"

namespace faultlib::host {

using hostenv::win32::ScopedHandle;

}  // namespace faultlib::host
