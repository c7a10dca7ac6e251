// One open COM port: the device, its output and input channels, its settings.  Windows code
// only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/common/win32/OutputChannel.h"
#include "hostenv/ports/serial/win32/ComDevice.h"
#include "hostenv/ports/serial/win32/ComOutput.h"
#include "hostenv/ports/serial/win32/InputChannel.h"

namespace serialport::win32 {

using portdriver::win32::CriticalSection;
using portdriver::win32::OutputChannel;
using portdriver::win32::QueueOutcome;
using portdriver::win32::HeldSection;
using portdriver::win32::StopOutcome;

class Port {
public:
    // Opens the port and starts its threads.  Answers 0 with the port in `port`, or one of
    // the open results of core/Results.h.
    static std::int32_t Open(const PortSettings& settings, std::shared_ptr<Port>& port);

    Port(const PortSettings& settings, const WriteTiming& timing);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    std::uint8_t Index() const noexcept { return settings_.Index; }

    QueueOutcome Write(const std::uint8_t* data, std::size_t length) { return output_.Queue(data, length); }
    std::size_t Pending() { return output_.Pending(); }
    bool TimedOut() { return output_.TimedOut(); }
    void ClearOutput() { output_.Clear(); }
    void RestartOutput() { output_.Restart(); }
    bool ReadyForOutput();

    void SetCheckDsr(bool on);
    void SetCheckCts(bool on);
    void SetDtr(bool on) const noexcept { device_.SetDtr(on); }
    void SetRts(bool on) const noexcept { device_.SetRts(on); }
    void SetInputCallback(InputCallbackFn code, void* userData);
    std::string Describe();

    // No input callback from here on; pending output is given the time it takes while the line
    // moves; then both threads stop.  The device closes with the last reference.  Answers
    // what output was left undone (for the caller to report once the port is gone).
    StopOutcome Close();
    // At process exit (from the DLL's detach): what the queue holds goes out as Close would
    // drain it (OutputChannel::SendAtExit); the port is left open for the system to close.
    portdriver::win32::ExitOutcome SendAtExit() noexcept;
    // How long output may stand still before a close gives it up.
    std::uint32_t StallLimitMs() const noexcept { return timing_.ChunkTimeoutMs(); }

private:
    PortSettings settings_;
    WriteTiming timing_;
    CriticalSection lock_;  // guards settings_
    ComDevice device_;
    ComOutput comOutput_;
    OutputChannel output_;
    InputChannel input_;
};

}  // namespace serialport::win32
