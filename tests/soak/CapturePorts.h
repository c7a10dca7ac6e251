// One capture port driver (capture.dll or capturenoesc.dll) as the soak host controls it: the
// printer state each port reports and the bytes each port captured.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "abi/portdriver.h"
#include "hostenv/ports/capture/CaptureControl.h"
#include "tests/support/HostModule.h"

namespace soak {

struct CapturePorts : testing_support::HostModule {
    const char* FileName = nullptr;
    capture::control::SetFolderFn SetFolder = nullptr;
    capture::control::SetReadyFn SetReady = nullptr;
    capture::control::SetPendingFn SetPending = nullptr;
    capture::control::SetOutputStoppedFn SetOutputStopped = nullptr;
    capture::control::SetWriteFailuresFn SetWriteFailures = nullptr;
    capture::control::GetBytesFn GetBytes = nullptr;
    capture::control::GetLogCountFn GetLogCount = nullptr;
    capture::control::IsOpenFn IsOpen = nullptr;
    portdriver::CountFn OutputBufferCount = nullptr;  // a port-driver function

    bool Load(const char* fileName);

    // The bytes the port captured since its last open, from byte from on.
    std::string Bytes(std::int32_t port, std::size_t from = 0) const;
    std::size_t ByteCount(std::int32_t port) const;
    // The port's state back to a ready printer with nothing pending and no failures.
    void SetIdle(std::int32_t port) const;
    // The port driver keeps a log of every call of every port up to a number of lines: fills
    // it (with calls on a handle of no open port), so that it grows no more while a host
    // counts the memory of the process.
    void FillCallLog() const;
};

}  // namespace soak
