// Device classes of the device tests.
//
// ModelDevice stands in for a printer model: it gives the header codes 50, 52, 54 and the
// drawer codes 60 and 86 expansions of its own, and its LoadSettings applies the character-set
// parameters 3 to 8 after TDevice's defaults, as a model does.  TwoWayDevice asks for a
// two-way port and keeps every input byte it receives with the error library's no-OS state of
// that moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/TDevice.h"

namespace device_test {

// Expansions of ModelDevice.
constexpr const char* kModelNormalHeight = "\x1b!h";
constexpr const char* kModelNormalWidth = "\x1b!w";
constexpr const char* kModelCode54 = "\x1b!x";
constexpr const char* kModelDrawer = "\x1bp\x00\x30\xef";  // 5 bytes, a 0 among them
constexpr std::size_t kModelDrawerLength = 5;
constexpr const char* kModelDrawerPinPrefix = "\x1bp";     // followed by the argument's text
constexpr std::int32_t kFirstTranslationParameter = 3;

class ModelDevice : public driver::TDevice {
public:
    std::uint32_t SpeedSetting = 0;  // not 0: LoadSettings sets this line speed
    std::string Code54 = kModelCode54;
    std::string DrawerBytes = std::string(kModelDrawer, kModelDrawerLength);

    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override;
    void LoadSettings() override;
};

struct InputSeen {
    std::uint8_t Byte = 0;
    std::string NoOSName;
    int NoOSDepth = 0;
};

class TwoWayDevice : public driver::TDevice {
public:
    static constexpr std::uint8_t kThrowingByte = 0xEE;
    static std::vector<InputSeen>* Seen;

    bool SupportsTwoWay() const override { return true; }
    // Keeps the byte; throws for kThrowingByte after keeping it.
    void HandleInputByte(std::uint8_t byte) override;
};

// A device of the class made through the class's virtual constructor.
template <class Device>
std::unique_ptr<Device> Make(std::uint8_t deviceNumber)
{
    std::unique_ptr<driver::TDevice> device = driver::CreateDevice<Device>(deviceNumber);
    return std::unique_ptr<Device>(static_cast<Device*>(device.release()));
}

}  // namespace device_test
