// One open COM port: the device, its output and input channels, its settings.  Windows code
// only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hostenv/ports/common/win32/DriverPort.h"
#include "hostenv/ports/common/win32/OutputChannel.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/serial/core/PortSettings.h"
#include "hostenv/ports/serial/win32/ComDevice.h"
#include "hostenv/ports/serial/win32/ComOutput.h"
#include "hostenv/ports/serial/win32/InputChannel.h"

namespace serialport::win32 {

using portdriver::win32::CriticalSection;
using portdriver::win32::OutputChannel;
using portdriver::win32::PrintOutcome;
using portdriver::win32::HeldSection;
using portdriver::win32::StopOutcome;

class Port final : public portdriver::win32::DriverPort {
public:
    // Opens the port and starts its threads.  Answers 0 with the port in `port`, or an open
    // answer of abi/portdriver.h.
    static std::int32_t Open(const PortSettings& settings, std::shared_ptr<Port>& port);

    Port(const PortSettings& settings, const WriteTiming& timing);

    std::uint8_t Index() const noexcept override { return settings_.Index; }
    // "COM17"
    std::string Label() const override { return PortName(settings_.Index); }
    std::string Describe() override;
    bool ReadyForOutput() override;
    PrintOutcome Write(const std::uint8_t* data, std::size_t length) override;
    void SetInputCallback(InputCallbackFn code, void* userData) override;
    void SetCheckDsr(bool on) override;
    void SetCheckCts(bool on) override;
    void SetDtr(bool on) override { device_.SetDtr(on); }
    void SetRts(bool on) override { device_.SetRts(on); }

    // No input callback from here on; pending output is given the time it takes while the line
    // moves; then both threads stop.  The device closes with the last reference.
    StopOutcome Close() override;
    std::uint32_t StallLimitMs() const noexcept override { return timing_.ChunkTimeoutMs(); }

    // "COM17: write failed (system error 21)"
    std::string WriteFailedText(const PrintOutcome& outcome) const override;
    std::string UnreportedFailureText(const StopOutcome& outcome) const override;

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
