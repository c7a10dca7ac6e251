// The operating system's share of the error library's services: clock, thread and lock over
// the platform layer (HostServices.cpp, both trees), files by FileSinkWin32.cpp in the Windows
// tree and FileSinkPosix.cpp in the native one.  Per-thread state is not here: the DLL keeps it in a
// TLS slot, the in-process library in thread_local storage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hostenv/faultlib32/core/Platform.h"

namespace faultlib::host {

// Local wall-clock time as "YYYY-MM-DD hh:mm:ss.mmm".
std::string LocalTimeText();
std::uint32_t TickCount() noexcept;
std::uint32_t CurrentThreadId() noexcept;

// A lock of this system (platform::Lock: a critical section on Windows).
std::unique_ptr<core::Lock> MakeSystemLock();
// Files of this system; on Windows appends and trims of one file are also kept apart between
// processes.
std::unique_ptr<core::FileSink> MakeSystemFileSink();

}  // namespace faultlib::host
