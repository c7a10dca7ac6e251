// A manual-reset event of the DLL's thread tests, closed when it goes.  Windows tests only.
#pragma once

#include <windows.h>

#include "platform/Win32Objects.h"

namespace faultlib::testing {

class TestEvent {
public:
    TestEvent() : handle_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}

    void Set() { SetEvent(handle_.Get()); }
    void Wait() { WaitForSingleObject(handle_.Get(), INFINITE); }

private:
    platform::win32::KernelHandle handle_;
};

}  // namespace faultlib::testing
