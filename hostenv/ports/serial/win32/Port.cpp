// One open COM port.  Windows code only.
#include "hostenv/ports/serial/win32/Port.h"

#include <new>

#include "hostenv/ports/serial/core/LineStatus.h"
#include "hostenv/ports/serial/core/Results.h"

namespace serialport::win32 {

Port::Port(const PortSettings& settings, const WriteTiming& timing)
    : settings_(settings), timing_(timing), comOutput_(device_, timing), output_(comOutput_, timing), input_(device_)
{
}

std::int32_t Port::Open(const PortSettings& settings, std::shared_ptr<Port>& port)
{
    if (!IsValidLineSpeed(settings.LineSpeed))
        return kOpenBadSettings;
    const WriteTiming timing = WriteTimingFor(settings.LineSpeed);
    std::shared_ptr<Port> opened;
    try {
        opened = std::make_shared<Port>(settings, timing);
    } catch (const std::bad_alloc&) {
        return kOpenNoResources;
    }
    if (!opened->comOutput_.Valid() || !opened->output_.Valid() || !opened->input_.Valid())
        return kOpenNoResources;
    const std::int32_t result = opened->device_.Open(settings, timing);
    if (result != 0)
        return result;
    if (!opened->output_.Start(opened))
        return kOpenNoResources;
    if (settings.TwoWay && !opened->input_.Start(opened)) {
        opened->Close();
        return kOpenNoResources;
    }
    port = std::move(opened);
    return 0;
}

bool Port::ReadyForOutput()
{
    const ModemLines lines = device_.ReadModemLines();
    HeldSection hold(lock_);
    return IsReadyForOutput(lines, settings_.CheckDsr, settings_.CheckCts, output_.Failed());
}

void Port::SetCheckDsr(bool on)
{
    HeldSection hold(lock_);
    settings_.CheckDsr = on;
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

portdriver::win32::ExitOutcome Port::SendAtExit() noexcept { return output_.SendAtExit(); }

StopOutcome Port::Close()
{
    input_.BeginClose();
    output_.Drain();
    const StopOutcome outcome = output_.Stop();
    input_.Join();
    return outcome;
}

}  // namespace serialport::win32
