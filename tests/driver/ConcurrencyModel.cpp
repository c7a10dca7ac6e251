// The assembly of the concurrency test library: the real driver core with a device class whose
// printers open without a port, do a little work on their own memory in every call and tell
// through the error library when a call reaches a device that is gone or when a device number
// is open twice.
//
// Reports: 52 "Dev %d opened." / "Dev %d closed." / "Dev %d slow print done." / "Dev %d after
// Done."; 3701 when a device is made while another of its number lives; 3702 when a call runs
// on a destroyed device.  Print understands a few words:
//   SLOW   sleeps 200 ms inside the printer's lock, then reports "slow print done"
//   TASKSLOW  the same with a task-aware sleep, in which other tasks run
//   DONE   from inside the print: InitPrinter of its own number (its own handle, or -1 when a
//          Done of another thread has already taken the device), Done on it, then work on the
//          device and "after Done"
//   BUSY   sets Busy; ProcessIdle clears it on its second call
//   anything else is copied into the device's memory and answers true
#include <windows.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/ErrorReporting.h"
#include "driver/DllEntry.h"
#include "driver/EntryPoints.h"
#include "tasks/Waits.h"

namespace {

using diagnostics::FmtArgs;
using diagnostics::ReportErrorFmt;

constexpr std::int32_t kEventCode = 52;
constexpr std::int32_t kTwiceOpenCode = 3701;
constexpr std::int32_t kUsedAfterCloseCode = 3702;
constexpr std::uint32_t kAlive = 0xA11FE5u;
constexpr std::uint32_t kDead = 0xDEADu;

std::atomic<int> gLive[256];

class ConcurrencyDevice : public driver::TDevice {
public:
    explicit ConcurrencyDevice(std::uint8_t number) : TDevice(number), Scratch(4096, number)
    {
        PortHandle = number;
        if (gLive[number].fetch_add(1) != 0)
            ReportErrorFmt(kTwiceOpenCode, "Dev %d opened twice.", FmtArgs().Int(number));
        ReportErrorFmt(kEventCode, "Dev %d opened.", FmtArgs().Int(number));
    }
    ~ConcurrencyDevice() override
    {
        Alive = kDead;
        std::memset(Scratch.data(), 0xDD, Scratch.size());
        gLive[DeviceNumber].fetch_sub(1);
        try {
            ReportErrorFmt(kEventCode, "Dev %d closed.", FmtArgs().Int(DeviceNumber));
        } catch (...) {
        }
    }
    void FillStatus(std::uint8_t* status) override
    {
        Touch();
        status[7] = 1;
    }
    void CancelOutput(std::uint8_t) override { Touch(); }
    void OpenDrawerPulse(std::int32_t) override { Touch(); }
    void ProcessIdle() override
    {
        Touch();
        if (++IdleRounds >= 2) {
            IdleRounds = 0;
            Busy = false;
        }
    }
    bool Print(const std::uint8_t* data, std::int32_t length) override
    {
        Touch();
        const std::string word(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        if (word == "SLOW" || word == "TASKSLOW") {
            if (word == "SLOW")
                Sleep(200);
            else
                tasks::TaskSleep(200);
            Touch();
            ReportErrorFmt(kEventCode, "Dev %d slow print done.", FmtArgs().Int(DeviceNumber));
        } else if (word == "DONE") {
            const std::uint8_t number = DeviceNumber;
            const std::int32_t own = driver::InitPrinter(number);
            driver::Done(own);
            Touch();
            ReportErrorFmt(kEventCode, "Dev %d after Done.", FmtArgs().Int(number));
            return true;
        } else if (word == "BUSY") {
            Busy = true;
        } else {
            const auto size = static_cast<std::size_t>(length);
            std::memcpy(Scratch.data(), data, size < Scratch.size() ? size : Scratch.size());
        }
        Touch();
        return true;
    }

private:
    // Work on the device's own memory; reports when the device is gone.
    void Touch()
    {
        if (Alive != kAlive)
            ReportErrorFmt(kUsedAfterCloseCode, "Dev used after close.", FmtArgs());
        for (std::size_t i = 0; i < Scratch.size(); i += 512)
            Scratch[i] = static_cast<std::uint8_t>(Scratch[i] + 1);
    }

    volatile std::uint32_t Alive = kAlive;
    std::vector<std::uint8_t> Scratch;
    int IdleRounds = 0;
};

std::unique_ptr<driver::TDevice> CreateDevice(std::uint8_t number)
{
    return std::make_unique<ConcurrencyDevice>(number);
}
std::string Description() { return "Concurrency test printer"; }
std::int32_t PrinterType() { return 78; }
const driver::DeviceClass kConcurrencyClass = {"ConcurrencyDevice", CreateDevice, Description, PrinterType};

}  // namespace

// DllMain (SP298CONC.@): the driver's start-up and shut-down, with the test's device class.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return driver::DriverDllMain(reason, reserved, kConcurrencyClass);
}
