// The reader side of a two-way port.  Windows code only.
#include "hostenv/ports/serial/win32/InputChannel.h"

#include <algorithm>

namespace serialport::win32 {

bool InputChannel::Valid() const noexcept
{
    return delivery_.Valid() && stop_.Valid() && io_.Valid();
}

bool InputChannel::Start(std::shared_ptr<void> keepAlive)
{
    return reader_.Start([this, keepAlive = std::move(keepAlive)] { RunReader(); });
}

void InputChannel::BeginClose()
{
    delivery_.BeginClose();
    stop_.Set();
}

void InputChannel::RunReader()
{
    std::uint8_t buffer[256];
    std::size_t count = 0;
    std::size_t at = 0;
    const HANDLE waitForCallback[] = {stop_.Get(), delivery_.Ready()};
    const HANDLE wake[] = {stop_.Get()};
    for (;;) {
        if (!delivery_.Deliver(buffer, count, at))
            return;
        if (WaitForMultipleObjects(2, waitForCallback, FALSE, INFINITE) != WAIT_OBJECT_0 + 1)
            return;
        if (at < count)
            continue;  // the callback went away in the middle: the rest goes to the next one
        // Ask for what is there, or for one byte, which then ends the read as soon as it comes.
        const DWORD wanted = std::clamp<DWORD>(device_.InputWaiting(), 1, sizeof(buffer));
        const OverlappedIo::Result result = io_.Read(device_.Handle(), buffer, wanted, wake, 1);
        if (result.Woken >= 0)
            return;
        if (!result.Ok && result.Error != ERROR_OPERATION_ABORTED)
            return;  // the device is gone (a far end that closed): no input any more
        count = result.Bytes;
        at = 0;
    }
}

}  // namespace serialport::win32
