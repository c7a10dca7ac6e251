// One open port of a port driver, as the driver skeleton (PortDriver.h) uses it: each driver's
// port (a COM port, a network port) derives from it.  Windows code only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "abi/portdriver.h"
#include "hostenv/ports/common/core/HandleTable.h"
#include "hostenv/ports/common/win32/OutputChannel.h"
#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {

// What became of one Print: the queue's outcome.  A port that failed the bytes itself before
// they reached the queue (a network port that could not connect again) answers Failed with its
// own words for the failure in Refused.
struct PrintOutcome {
    QueueOutcome Queue;
    std::string Refused;
};

class DriverPort {
public:
    DriverPort(const DriverPort&) = delete;
    DriverPort& operator=(const DriverPort&) = delete;
    virtual ~DriverPort() = default;

    // The port index it was opened for.
    virtual std::uint8_t Index() const noexcept = 0;
    // The name of the port in reports: "COM17", "net port 0 (192.168.1.50:9100)".
    virtual std::string Label() const = 0;
    // What GetHandleString answers.
    virtual std::string Describe() = 0;
    virtual bool ReadyForOutput() = 0;
    // Queues the bytes of one Print.
    virtual PrintOutcome Write(const std::uint8_t* data, std::size_t length) = 0;
    virtual void SetInputCallback(InputCallbackFn code, void* userData) = 0;
    // The modem lines; a port without them ignores these.
    virtual void SetCheckDsr(bool on) { static_cast<void>(on); }
    virtual void SetCheckCts(bool on) { static_cast<void>(on); }
    virtual void SetDtr(bool on) { static_cast<void>(on); }
    virtual void SetRts(bool on) { static_cast<void>(on); }
    // No input callback from here on; pending output is given the time it takes while it moves;
    // then the port's threads stop.  Answers what output was left undone (for the caller to
    // report once the port is gone).
    virtual StopOutcome Close() = 0;
    // How long output may stand still before a close gives it up.
    virtual std::uint32_t StallLimitMs() const noexcept = 0;

    // The text of a failed write that a Print is told of (outcome.Queue answered Failed).
    virtual std::string WriteFailedText(const PrintOutcome& outcome) const = 0;
    // The text of a failed write that Close found no Print had reported yet
    // (outcome.UnreportedFailure); empty: nothing to report.
    virtual std::string UnreportedFailureText(const StopOutcome& outcome) const = 0;

    std::size_t Pending() { return output_.Pending(); }
    bool TimedOut() { return output_.TimedOut(); }
    void ClearOutput() { output_.Clear(); }
    void RestartOutput() { output_.Restart(); }
    // At process exit (from the DLL's detach): what the queue holds goes out as Close would
    // drain it (OutputChannel::SendAtExit); the port is left open for the system to close.
    ExitOutcome SendAtExit() noexcept { return output_.SendAtExit(); }

protected:
    // output: the port's channel, a member of the derived port (used once it is constructed).
    explicit DriverPort(OutputChannel& output) noexcept : output_(output) {}

private:
    OutputChannel& output_;
};

// The open ports of a driver.
using PortTable = HandleTable<DriverPort, CriticalSection>;

}  // namespace portdriver::win32
