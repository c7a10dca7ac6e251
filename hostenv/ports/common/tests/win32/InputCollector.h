// What reaches a port driver's input callback, collected on whatever thread the driver calls
// from: the bytes, the threads, and the calls that came after the test marked the port closed;
// on request a callback that raises a structured exception for chosen bytes, as a faulty host's
// does.  Windows tests only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "abi/Stdcall.h"
#include "hostenv/ports/common/tests/win32/FarEndWire.h"
#include "platform/Win32Objects.h"

namespace portdriver::testing {

// How a callback fails for a chosen byte, after keeping it: a raise, or the end of the thread
// it was called on (ExitThread, as a host's filter that ends the thread does).
enum class CallbackFault { RaiseException, AccessViolation, EndThread };

// The code of the structured exception that CallbackFault::RaiseException raises.
constexpr DWORD kCallbackRaiseCode = 0xE0C0FFEE;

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
    // The callback fails this way for each arrival of byte, after keeping it.
    void FailOn(std::uint8_t byte, CallbackFault fault);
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
    std::map<std::uint8_t, CallbackFault> faults_;
};

}  // namespace portdriver::testing
