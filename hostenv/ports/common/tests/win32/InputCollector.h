// What reaches a port driver's input callback, collected on whatever thread the driver calls
// from: the bytes, the threads, and the calls that came after the test marked the port closed.
// Windows tests only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "abi/Stdcall.h"
#include "hostenv/ports/common/tests/win32/FarEndWire.h"
#include "platform/Win32Objects.h"

namespace portdriver::testing {

class InputCollector {
public:
    InputCollector() = default;
    InputCollector(const InputCollector&) = delete;
    InputCollector& operator=(const InputCollector&) = delete;

    // The input callback (portdriver::InputCallbackFn); userData is the collector.
    static void SP_STDCALL Receive(void* userData, std::uint32_t byte);

    // Runs on the callback's thread when the first byte has come.
    void OnFirst(std::function<void()> action);
    // Each call waits ms before it returns, so that calls are still under way when Close comes.
    void SetPause(DWORD ms);
    // Calls from now on count as calls after Close.
    void MarkClosed();

    Bytes Received();
    std::size_t Count() { return Received().size(); }
    // No call came on the given thread.
    bool AllOnOtherThreads(DWORD thread);
    int CallsAfterClose();

private:
    platform::win32::CriticalSection lock_;
    Bytes bytes_;
    std::vector<DWORD> threads_;
    DWORD pauseMs_ = 0;
    bool afterClose_ = false;
    int callsAfterClose_ = 0;
    std::function<void()> onFirst_;
};

}  // namespace portdriver::testing
