// The assembly of sp298dev.dll: the driver core with the device link's own class in
// place of the SP-298 model, so that tests through the exports see TDevice as it is (no
// printer commands, 4800 bit/s, the base command table).  Two additions for the tests: device
// numbers from 200 ask for a two-way port and report each input byte as code 53
// "Prn input %d."; FillStatus writes the depth of the printer's lock into byte 8.
#include "diagnostics/ErrorReporting.h"
#include "driver/EntryPoints.h"
#include "driver/DllEntry.h"

namespace {

constexpr std::uint8_t kFirstTwoWayDevice = 200;
constexpr std::int32_t kInputCode = 53;
constexpr std::size_t kLockDepthByte = 8;

class DeviceUnderTest final : public driver::TDevice {
public:
    bool SupportsTwoWay() const override { return DeviceNumber >= kFirstTwoWayDevice; }
    void HandleInputByte(std::uint8_t byte) override
    {
        diagnostics::ReportErrorFmt(kInputCode, "Prn input %d.", diagnostics::FmtArgs().Int(byte));
    }
    void FillStatus(std::uint8_t* status) override
    {
        TDevice::FillStatus(status);
        status[kLockDepthByte] = static_cast<std::uint8_t>(Lock.HeldLevels.load());
    }
};

const driver::DeviceClass kDeviceUnderTest = {"DeviceUnderTest", driver::CreateDevice<DeviceUnderTest>, nullptr,
                                              nullptr};

}  // namespace

// DllMain (SP298DEV.@): the driver's start-up and shut-down, with the device link's own class.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    return driver::DriverDllMain(reason, reserved, kDeviceUnderTest);
}
