// The control exports of the capture port driver (CaptureControl.h).
#include <cstring>
#include <string>

#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/ports/capture/dll/Driver.h"

using capture::PortState;
using capture::dll::Driver;
using capture::dll::TheDriver;
using platform::win32::HeldSection;

namespace {

// Runs change on the port's state under the lock; ports outside 0 to 255 are ignored.
template <class Change>
void WithPort(std::int32_t port, Change&& change)
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    if (PortState* state = driver.Core.Port(port))
        change(*state);
}

// Copies text as a zero-ended string cut to size - 1 characters.
void CopyText(const std::string& text, char* buffer, std::int32_t size)
{
    if (buffer == nullptr || size <= 0)
        return;
    const std::size_t n = text.size() < static_cast<std::size_t>(size - 1) ? text.size() : static_cast<std::size_t>(size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

}  // namespace

extern "C" {

// CaptureReset (CAPTURE.100): settings back to their defaults, captured bytes and logs gone.
void SP_STDCALL CaptureReset()
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    driver.Core.Reset();
    driver.Files.SetFolder(std::string());
}

// CaptureSetFolder (CAPTURE.101): the folder of the capture files from the next open on.
void SP_STDCALL CaptureSetFolder(const char* folder)
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    driver.Files.SetFolder(folder != nullptr ? std::string(folder) : std::string());
}

// CaptureSetOpenResult (CAPTURE.102): a negative answer for every open of the port, or 0 and
// more for a normal open.
void SP_STDCALL CaptureSetOpenResult(std::int32_t port, std::int32_t result)
{
    WithPort(port, [&](PortState& state) { state.Settings.OpenResult = result < 0 ? result : 0; });
}

// CaptureSetReady (CAPTURE.103)
void SP_STDCALL CaptureSetReady(std::int32_t port, Bool8 ready)
{
    WithPort(port, [&](PortState& state) { state.Settings.Ready = ready; });
}

// CaptureSetPending (CAPTURE.104)
void SP_STDCALL CaptureSetPending(std::int32_t port, std::int32_t count)
{
    WithPort(port, [&](PortState& state) {
        state.Settings.Pending = count;
        state.Settings.PendingReads = -1;
    });
}

// CaptureSetOutputStopped (CAPTURE.105)
void SP_STDCALL CaptureSetOutputStopped(std::int32_t port, Bool8 stopped)
{
    WithPort(port, [&](PortState& state) { state.Settings.Stopped = stopped; });
}

// CaptureSetWriteFailures (CAPTURE.106): the next count writes fail; -1 every write.
void SP_STDCALL CaptureSetWriteFailures(std::int32_t port, std::int32_t count)
{
    WithPort(port, [&](PortState& state) {
        state.Settings.WritesBeforeFailures = 0;
        state.Settings.WriteFailures = count < 0 ? -1 : count;
    });
}

// CaptureSetWriteFailuresAfter (CAPTURE.113): the next writes go through, then count fail.
void SP_STDCALL CaptureSetWriteFailuresAfter(std::int32_t port, std::int32_t writes, std::int32_t count)
{
    WithPort(port, [&](PortState& state) {
        state.Settings.WritesBeforeFailures = writes < 0 ? 0 : writes;
        state.Settings.WriteFailures = count < 0 ? -1 : count;
    });
}

// CaptureGetBytes (CAPTURE.107): the bytes captured since the port's last open.
std::int32_t SP_STDCALL CaptureGetBytes(std::int32_t port, std::uint8_t* buffer, std::int32_t size)
{
    std::int32_t total = 0;
    WithPort(port, [&](PortState& state) {
        total = static_cast<std::int32_t>(state.Bytes.size());
        if (buffer != nullptr && size > 0)
            std::memcpy(buffer, state.Bytes.data(), static_cast<std::size_t>(size < total ? size : total));
    });
    return total;
}

// CaptureGetLogCount (CAPTURE.108): lines of a port's log, or of the log of all calls (-1).
std::int32_t SP_STDCALL CaptureGetLogCount(std::int32_t port)
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    if (port == capture::control::kAllPorts)
        return static_cast<std::int32_t>(driver.Core.AllCalls().size());
    const PortState* state = driver.Core.Port(port);
    return state != nullptr ? static_cast<std::int32_t>(state->Log.size()) : 0;
}

// CaptureGetLogLine (CAPTURE.109): one line of a log as a zero-ended text.
Bool8 SP_STDCALL CaptureGetLogLine(std::int32_t port, std::int32_t index, char* buffer, std::int32_t size)
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    const PortState* state = driver.Core.Port(port);
    const std::vector<std::string>* log = port == capture::control::kAllPorts ? &driver.Core.AllCalls()
                                          : state != nullptr                    ? &state->Log
                                                                                : nullptr;
    if (log == nullptr || index < 0 || static_cast<std::size_t>(index) >= log->size() || buffer == nullptr || size <= 0)
        return 0;
    CopyText((*log)[static_cast<std::size_t>(index)], buffer, size);
    return 1;
}

// CaptureSendInput (CAPTURE.110): delivers bytes to the port's input callback from a thread of
// the driver's own; the bytes delivered.
std::int32_t SP_STDCALL CaptureSendInput(std::int32_t port, const std::uint8_t* data, std::int32_t length)
{
    return capture::dll::DeliverInput(port, data, length);
}

// CaptureIsOpen (CAPTURE.111)
Bool8 SP_STDCALL CaptureIsOpen(std::int32_t port)
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    return driver.Core.OpenPort(port) != nullptr ? 1 : 0;
}

// CaptureGetFilePath (CAPTURE.112): the port's capture file from its last open.
std::int32_t SP_STDCALL CaptureGetFilePath(std::int32_t port, char* buffer, std::int32_t size)
{
    Driver& driver = TheDriver();
    HeldSection scope(driver.Lock);
    const std::string path = driver.Files.PathOf(port);
    CopyText(path, buffer, size);
    return static_cast<std::int32_t>(path.size());
}

}  // extern "C"
