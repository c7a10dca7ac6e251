// Reading the SP-298's settings.
#include "model/EpsonSettings.h"

#include <array>

#include "format/Commands.h"
#include "format/SimplePrinter.h"
#include "model/EpsonCommands.h"

namespace model {
namespace {

// Each setting is resolved on its own, with separate outcomes for a parameter that is absent and
// one that is present but unusable. An absent speed gives 9600, while an index outside this table
// keeps the device's speed; index 3 gives 9600 as well.
constexpr std::array<std::uint32_t, 5> kLineSpeeds = {1200, 2400, 4800, 9600, 19200};

}  // namespace

EpsonSettings ReadEpsonSettings(const ParameterSource& parameters, std::uint32_t deviceLineSpeed,
                                const std::function<void()>& loadCharacterSets)
{
    EpsonSettings settings{deviceLineSpeed, 1, std::string(), 0};
    std::int32_t value = 0;

    if (parameters.Int(parameter::kLineSpeed, value)) {
        // The lower bound matters because a negative value cast to size_t would become a huge
        // index.
        if (value >= 0 && value < static_cast<std::int32_t>(kLineSpeeds.size()))
            settings.LineSpeed = kLineSpeeds[static_cast<std::size_t>(value)];
    } else {
        settings.LineSpeed = kLineSpeedWhenAbsent;
    }

    if (parameters.Int(parameter::kPrintModeBase, value))
        settings.PrintModeBase = value == 1 ? 1 : 0;

    std::string header;
    // A header that is present but empty stays empty; only an absent one gets the default built
    // from the print mode base.
    if (parameters.Text(parameter::kHeader, header)) {
        settings.HeaderString = format::DecodeHexText(header).substr(0, format::kHeaderStringCapacity);
    } else {
        settings.HeaderString = std::string{static_cast<char>(sp298::kEsc), static_cast<char>(sp298::kPrintMode),
                                            static_cast<char>(settings.PrintModeBase)};
    }

    if (loadCharacterSets)
        loadCharacterSets();

    if (parameters.Int(parameter::kFormFeedOption, value))
        settings.FormFeedOption = value == 1 ? 1 : 0;
    return settings;
}

}  // namespace model
