// tEpsonPrinter, the printer model of the STAR SP-298 slip printer: the device with the
// printer's own ESC/POS bytes, its settings from the parameters of its device number and its
// mark in the status record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "driver/TDevice.h"

namespace model {

constexpr const char* kEpsonDescription = "STAR SP-298 (slip) printer driver";
constexpr std::int32_t kEpsonPrinterType = 5;

class tEpsonPrinter : public driver::TDevice {
public:
    tEpsonPrinter() = default;

    void ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion) override;
    // The device's status, with ModelFlag 1.
    void FillStatus(std::uint8_t* status) override;
    // The device's defaults, then parameters 0, 2, 1, the character sets 3 to 8, and 9.
    void LoadSettings() override;

    std::uint8_t PrintModeBase = 0;   // n of ESC ! n before the width and height bits
    std::uint8_t FormFeedOption = 0;  // the byte after ESC F in the end of form

protected:
    // A model object that binds nothing (for tests).
    explicit tEpsonPrinter(std::uint8_t deviceNumber) : TDevice(deviceNumber) {}
};

// The class as the device class reference names it.
const driver::DeviceClass& EpsonPrinterClass();

}  // namespace model
