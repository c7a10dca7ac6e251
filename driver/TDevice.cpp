// The base device class.
#include "driver/TDevice.h"

namespace driver {
namespace {

std::unique_ptr<TDevice> CreateBaseDevice(std::uint8_t deviceNumber) { return std::make_unique<TDevice>(deviceNumber); }
std::string NoDescription() { return std::string(); }
std::int32_t NoPrinterType() { return 0; }

}  // namespace

const DeviceClass& TDeviceClass()
{
    static const DeviceClass base = {"TDevice", CreateBaseDevice, NoDescription, NoPrinterType};
    return base;
}

}  // namespace driver
