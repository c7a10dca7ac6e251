// One open COM port.  Windows code only.
#include "hostenv/ports/serial/win32/Port.h"

#include <new>

#include "hostenv/ports/serial/core/LineStatus.h"
#include "hostenv/ports/serial/core/Results.h"

namespace serialport::win32 {

// The initialisers follow the member order in Port.h: comOutput_ takes device_ and output_ takes
// comOutput_, so each is built before its user. Destruction runs the other way, and the channels
// go before the device they use.
Port::Port(const PortSettings& settings, const WriteTiming& timing)
    : DriverPort(output_),
      settings_(settings), timing_(timing), comOutput_(device_, timing), output_(comOutput_, timing), input_(device_)
{
}

std::int32_t Port::Open(const PortSettings& settings, std::shared_ptr<Port>& port)
{
    // Checked first because the write timing below is derived from the speed.
    if (!IsValidLineSpeed(settings.LineSpeed))
        return portdriver::kOpenBadSettings;
    const WriteTiming timing = WriteTimingFor(settings.LineSpeed);
    std::shared_ptr<Port> opened;
    try {
        opened = std::make_shared<Port>(settings, timing);
    } catch (const std::bad_alloc&) {
        return portdriver::kOpenNoResources;
    }
    // A failure here returns before the device has been opened.
    if (!opened->comOutput_.Valid() || !opened->output_.Valid() || !opened->input_.Valid())
        return portdriver::kOpenNoResources;
    const std::int32_t result = opened->device_.Open(settings, timing);
    if (result != 0)
        return result;
    if (!opened->output_.Start(opened))
        return portdriver::kOpenNoResources;
    opened->input_.SetLabel(opened->Label().c_str());
    if (settings.TwoWay && !opened->input_.Start(opened)) {
        // The output channel has already started by now, so it must be stopped before the port is
        // given up.
        opened->Close();
        return portdriver::kOpenNoResources;
    }
    // The caller's pointer is assigned only on success; every failure leaves it as it was.
    port = std::move(opened);
    return 0;
}

bool Port::ReadyForOutput()
{
    // Read before taking lock_, so the device query does not hold up threads changing or
    // describing the settings.
    const ModemLines lines = device_.ReadModemLines();
    HeldSection hold(lock_);
    return IsReadyForOutput(lines, settings_.CheckDsr, settings_.CheckCts, output_.Failed());
}

void Port::SetCheckDsr(bool on)
{
    HeldSection hold(lock_);
    settings_.CheckDsr = on;
    // Still under lock_: with both setters called at once, the later one passes both new values,
    // and the device cannot end up with an older pair.
    device_.SetFlowControl(settings_.CheckDsr, settings_.CheckCts);
}

void Port::SetCheckCts(bool on)
{
    HeldSection hold(lock_);
    settings_.CheckCts = on;
    device_.SetFlowControl(settings_.CheckDsr, settings_.CheckCts);
}

void Port::SetInputCallback(InputCallbackFn code, void* userData)
{
    input_.SetCallback(code, userData);
}

std::string Port::Describe()
{
    HeldSection hold(lock_);
    return DescribePort(settings_);
}

PrintOutcome Port::Write(const std::uint8_t* data, std::size_t length)
{
    PrintOutcome outcome;
    outcome.Queue = output_.Queue(data, length);
    return outcome;
}

std::string Port::WriteFailedText(const PrintOutcome& outcome) const
{
    // Read without lock_: Index does not change after construction, only the two check flags do.
    return serialport::WriteFailedText(settings_.Index, outcome.Queue.SystemError);
}

std::string Port::UnreportedFailureText(const StopOutcome& outcome) const
{
    return serialport::WriteFailedText(settings_.Index, outcome.SystemError);
}

StopOutcome Port::Close()
{
    // Input is told to close first and joined last, so it can wind down while output drains. Drain
    // must precede Stop, or queued data would lose its time to go out. Without TwoWay the input
    // was never started, so both input calls must cope with that.
    input_.BeginClose();
    output_.Drain();
    const StopOutcome outcome = output_.Stop();
    input_.Join();
    return outcome;
}

}  // namespace serialport::win32
