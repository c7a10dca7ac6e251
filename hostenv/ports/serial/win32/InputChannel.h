// The input side of a two-way port: the reader thread and the host's input callback.
// Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/InputDelivery.h"
#include "hostenv/ports/common/win32/WorkerThread.h"
#include "hostenv/ports/serial/win32/ComDevice.h"
#include "hostenv/ports/serial/win32/OverlappedIo.h"

namespace serialport::win32 {

using portdriver::InputCallbackFn;

// The reader reads only while a callback is installed; bytes that arrive before that, or
// while none is, wait in the device.  Once BeginClose has returned the callback is never
// called again (InputDelivery).
class InputChannel {
public:
    explicit InputChannel(const ComDevice& device) noexcept : device_(device) {}
    InputChannel(const InputChannel&) = delete;
    InputChannel& operator=(const InputChannel&) = delete;

    bool Valid() const noexcept;
    // Starts the reader; keepAlive (the port) is held by the thread while it runs.
    bool Start(std::shared_ptr<void> keepAlive);
    // Installs the callback (null code: none); ignored once closing has begun.
    void SetCallback(InputCallbackFn code, void* userData) { delivery_.SetCallback(code, userData); }
    // The port's name in the report of a callback that raised.
    void SetLabel(const char* label) noexcept { delivery_.SetLabel(label); }
    // No callback from now on; the reader is told to stop.
    void BeginClose();
    // Waits for the reader to end (not when called on the reader itself, from its callback).
    void Join() const noexcept { reader_.Join(); }

private:
    void RunReader();

    const ComDevice& device_;
    portdriver::win32::InputDelivery delivery_;
    portdriver::win32::Event stop_{portdriver::win32::Event::Kind::Manual};
    OverlappedIo io_;
    portdriver::win32::WorkerThread reader_;
};

}  // namespace serialport::win32
