// The device classes of the device tests.
#include "driver/tests/TestDevices.h"

#include <stdexcept>

#include "format/Commands.h"
#include "hostenv/faultlib32/InProcess.h"

namespace device_test {

// Shared by all devices of the class. While it is null, bytes are not kept, so a test points it at
// its own list and clears it before that list goes away.
std::vector<InputSeen>* TwoWayDevice::Seen = nullptr;

void ModelDevice::ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion)
{
    namespace command = format::command;
    switch (code) {
    case command::kNormalHeight: expansion = kModelNormalHeight; break;
    case command::kNormalWidth: expansion = kModelNormalWidth; break;
    case format::command::kHeaderExtra: expansion = Code54; break;
    case command::kOpenDrawer: expansion = DrawerBytes; break;
    // The argument's text is appended unchanged; codes without a case here keep TDevice's
    // expansion.
    case command::kOpenDrawerPin: expansion = std::string(kModelDrawerPinPrefix) + std::string(argument); break;
    default: TDevice::ExpandCommand(code, argument, expansion); break;
    }
}

void ModelDevice::LoadSettings()
{
    // Runs first so that the model's line speed and character sets are applied over the defaults
    // and not overwritten by them.
    TDevice::LoadSettings();
    if (SpeedSetting != 0)
        LineSpeed = SpeedSetting;
    LoadTranslationTables(kFirstTranslationParameter);
}

void TwoWayDevice::HandleInputByte(std::uint8_t byte)
{
    // The byte is kept before the throw below, so a test counts the throwing byte as received too.
    if (Seen != nullptr)
        Seen->push_back({byte, faultlib::inprocess::NoOSName(), faultlib::inprocess::NoOSDepth()});
    if (byte == kThrowingByte)
        throw std::runtime_error("input handler failed");
}

}  // namespace device_test
