// The input side of a two-way port: the reader thread and the host's input callback.
// Windows code only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "abi/Stdcall.h"
#include "hostenv/ports/serial/win32/ComDevice.h"
#include "hostenv/ports/serial/win32/Event.h"
#include "hostenv/ports/serial/win32/Lock.h"
#include "hostenv/ports/serial/win32/OverlappedIo.h"
#include "hostenv/ports/serial/win32/WorkerThread.h"

namespace serialport::win32 {

// void Callback(void* userData, uint32 byte): the host's receiver of input bytes.
using InputCallback = void(SP_STDCALL*)(void* userData, std::uint32_t byte);

// The reader reads only while a callback is installed; bytes that arrive before that, or
// while none is, wait in the device.  Each byte is handed to the callback under the channel's
// lock, and BeginClose takes that lock, so once BeginClose has returned the callback is never
// called again (a call under way has ended by then).
class InputChannel {
public:
    explicit InputChannel(const ComDevice& device) noexcept : device_(device) {}
    InputChannel(const InputChannel&) = delete;
    InputChannel& operator=(const InputChannel&) = delete;

    bool Valid() const noexcept;
    // Starts the reader; keepAlive (the port) is held by the thread while it runs.
    bool Start(std::shared_ptr<void> keepAlive);
    // Installs the callback (null code: none); ignored once closing has begun.
    void SetCallback(InputCallback code, void* userData);
    // No callback from now on; the reader is told to stop.
    void BeginClose();
    // Waits for the reader to end (not when called on the reader itself, from its callback).
    void Join() const noexcept { reader_.Join(); }

private:
    void RunReader();
    // Hands the bytes [at, count) to the callback; false once closing has begun.
    bool Deliver(const std::uint8_t* bytes, std::size_t count, std::size_t& at);

    const ComDevice& device_;
    CriticalSection lock_;
    InputCallback callback_ = nullptr;
    void* userData_ = nullptr;
    bool closing_ = false;
    Event ready_{Event::Kind::Manual};  // set while a callback is installed
    Event stop_{Event::Kind::Manual};
    OverlappedIo io_;
    WorkerThread reader_;
};

}  // namespace serialport::win32
