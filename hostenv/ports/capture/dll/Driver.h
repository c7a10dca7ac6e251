// The capture port driver's one instance: its ports, its files and the lock that every export
// takes around them.  Windows code only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostenv/ports/capture/core/CaptureCore.h"
#include "hostenv/ports/capture/dll/CaptureFiles.h"
#include "platform/Win32Objects.h"

namespace capture::dll {

struct Driver {
    platform::win32::CriticalSection Lock;
    CaptureFiles Files;
    CaptureCore Core{Files};
    // Per port, the threads with an input delivery under way, one entry per delivery
    // (InputDelivery.cpp).
    std::vector<DWORD> Delivering[kPortCount];
};

// The instance: made when the DLL loads, destroyed when the host frees it (at process exit it
// stays, as a host thread may still call in while the process ends).
Driver& TheDriver();
bool CreateDriver();
void DestroyDriver();


// Delivers bytes to a port's input callback from a thread of its own; the bytes delivered.
std::int32_t DeliverInput(std::int32_t port, const std::uint8_t* data, std::int32_t length);
// Waits until no delivery to a port is under way on another thread (called after the port was
// closed; from inside the port's callback the caller's own delivery is not waited for).
void WaitForDeliveries(std::int32_t port);

}  // namespace capture::dll
