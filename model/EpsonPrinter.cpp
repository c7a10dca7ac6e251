// The SP-298 model on top of the device.
#include "model/EpsonPrinter.h"

#include "abi/PString.h"
#include "abi/sp298.h"
#include "config/Config.h"
#include "model/EpsonCommands.h"
#include "model/EpsonSettings.h"

namespace model {
namespace {

// This code joins the SP-298 command table and settings reader to the general device. The driver
// gets the model through one class record, which holds its name, factory, description and type. At
// run time each override leans on the base device: commands the table declines go to it, and
// status and settings start from its values.
std::string Description() { return kEpsonDescription; }
std::int32_t PrinterType() { return kEpsonPrinterType; }

const driver::DeviceClass kEpsonClass = {"tEpsonPrinter", driver::CreateDevice<tEpsonPrinter>, Description,
                                         PrinterType};

}  // namespace

void tEpsonPrinter::ExpandCommand(std::uint8_t code, std::string_view argument, std::string& expansion)
{
    // Taken afresh for each command, so an expansion sees the current size states.
    const EpsonState state{PrintModeBase, FormFeedOption, WidthState, HeightState};
    if (!ExpandEpsonCommand(code, argument, state, expansion))
        TDevice::ExpandCommand(code, argument, expansion);
}

void tEpsonPrinter::FillStatus(std::uint8_t* status)
{
    TDevice::FillStatus(status);
    // Written after the base fill, so the mark is laid over the finished record.
    status[offsetof(StatusRecord, ModelFlag)] = 1;
}

void tEpsonPrinter::LoadSettings()
{
    TDevice::LoadSettings();
    const std::int32_t set = DeviceNumber;
    ParameterSource parameters{
        // The parameter library's calls are guarded inside the configuration unit.
        [set](std::int32_t number, std::int32_t& value) { return config::GetParamInt(set, number, value); },
        [set](std::int32_t number, std::string& text) {
            std::uint8_t buffer[kPStringBufferSize] = {};
            if (!config::GetParamText(set, number, buffer, static_cast<std::int32_t>(kPStringMax)))
                return false;
            text = LoadPString(buffer);
            return true;
        }};
    // LineSpeed still holds the device default here. The callback loads the translation tables
    // during this call, before the members below are set.
    const EpsonSettings settings =
        ReadEpsonSettings(parameters, LineSpeed, [this] { LoadTranslationTables(parameter::kFirstCharacterSet); });
    LineSpeed = settings.LineSpeed;
    PrintModeBase = settings.PrintModeBase;
    HeaderString.Store(settings.HeaderString);
    FormFeedOption = settings.FormFeedOption;
}

const driver::DeviceClass& EpsonPrinterClass() { return kEpsonClass; }

}  // namespace model
