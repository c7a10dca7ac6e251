// The assembly of the probe library: the real driver core with a test device class, so
// that black-box tests can open printers through the exports before a port is involved.
//
// A probe device opens for every device number except 255.  What it does is visible through
// the error library: it reports code 52 when it is closed, cancelled or pulses the drawer.
// Print understands a few words:
//   RAISE    reports 3700 "Probe %d raised." inside the protocol-stack bracket
//   FOREIGN  a foreign call raises the structured exception 0xE0001234 with parameter 0x55
//   BADALLOC throws std::bad_alloc;  CPP throws std::runtime_error("probe failure")
//   HOLD     keeps the printer's lock for 60 s
//   SLEEP    a task-aware sleep of 200 ms inside the lock, then reports "Probe %d slept."
//   PARK     reports "Probe %d parks." and sleeps task-aware without limit inside the lock (a
//            task there waits in the task library, not holding it; a test ends its thread)
//   NOTE     reports "Probe %d note."
//   FAIL     answers false;  anything else answers true
// FillStatus sets ModelFlag and writes the lock's state: byte 8 its depth, 9 the tasks in its
// queue, 10 whether a wait thread keeps its mutex for a task, 11 whether it is in mutex mode.
#include <windows.h>

#include <new>
#include <stdexcept>
#include <string>

#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ForeignCall.h"
#include "driver/EntryPoints.h"
#include "driver/DllEntry.h"
#include "tasks/Waits.h"

namespace {

using diagnostics::FmtArgs;
using diagnostics::ReportErrorFmt;

constexpr std::int32_t kProbeCode = 52;

void RaiseForeign()
{
    const ULONG_PTR parameter = 0x55;
    RaiseException(0xE0001234u, 0, 1, &parameter);
}

class ProbeDevice : public driver::TDevice {
public:
    explicit ProbeDevice(std::uint8_t number) : TDevice(number)
    {
        if (number != 255)
            PortHandle = number;
    }
    ~ProbeDevice() override
    {
        try {
            ReportErrorFmt(kProbeCode, "Probe %d closed.", FmtArgs().Int(DeviceNumber));
        } catch (...) {
        }
    }
    void FillStatus(std::uint8_t* status) override
    {
        status[7] = 1;
        status[8] = static_cast<std::uint8_t>(Lock.HeldLevels.load());
        status[9] = static_cast<std::uint8_t>(Lock.Queue.Count);
        status[10] = ToBool8(Lock.Kept.Task != 0 || static_cast<bool>(Lock.Kept.Hold));
        status[11] = ToBool8(Lock.Mutex != nullptr);
    }
    void CancelOutput(std::uint8_t) override { ReportErrorFmt(kProbeCode, "Probe %d cancel.", FmtArgs().Int(DeviceNumber)); }
    void OpenDrawerPulse(std::int32_t drawer) override
    {
        ReportErrorFmt(kProbeCode, "Probe %d drawer %d.", FmtArgs().Int(DeviceNumber).Int(drawer));
    }
    bool Print(const std::uint8_t* data, std::int32_t length) override
    {
        const std::string word(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        if (word == "RAISE") {
            diagnostics::ProtocolStackBracket bracket;
            ReportErrorFmt(3700, "Probe %d raised.", FmtArgs().Int(DeviceNumber));
        } else if (word == "FOREIGN") {
            diagnostics::ProtocolStackBracket bracket;
            diagnostics::Foreign([] { RaiseForeign(); });
        } else if (word == "BADALLOC") {
            throw std::bad_alloc();
        } else if (word == "CPP") {
            throw std::runtime_error("probe failure");
        } else if (word == "HOLD") {
            Sleep(60000);
        } else if (word == "SLEEP") {
            tasks::TaskSleep(200);
            ReportErrorFmt(kProbeCode, "Probe %d slept.", FmtArgs().Int(DeviceNumber));
        } else if (word == "PARK") {
            ReportErrorFmt(kProbeCode, "Probe %d parks.", FmtArgs().Int(DeviceNumber));
            tasks::TaskSleep(0xFFFFFFFFu);
        } else if (word == "NOTE") {
            ReportErrorFmt(kProbeCode, "Probe %d note.", FmtArgs().Int(DeviceNumber));
        } else if (word == "FAIL") {
            return false;
        }
        return true;
    }
};

std::unique_ptr<driver::TDevice> CreateProbe(std::uint8_t number) { return std::make_unique<ProbeDevice>(number); }
std::string ProbeDescription() { return "Probe printer"; }
std::int32_t ProbeType() { return 77; }
const driver::DeviceClass kProbeClass = {"ProbeDevice", CreateProbe, ProbeDescription, ProbeType};

}  // namespace

// DllMain (SP298PROBE.@): the driver's start-up and shut-down, with the probe's class.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return driver::DriverDllMain(reason, reserved, kProbeClass);
}
