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

// What each integer parameter means when absent.  The parameter library answers "present"
// without writing the integer for a value that is no number, so each request starts from its
// own parameter's default: such a value means the default, never a neighbour's integer.
constexpr std::int32_t kLineSpeedIndexWhenAbsent = 3;  // 9600 bit/s
constexpr std::int32_t kPrintModeBaseWhenAbsent = 1;
constexpr std::int32_t kFormFeedOptionWhenAbsent = 0;
static_assert(kLineSpeeds[kLineSpeedIndexWhenAbsent] == kLineSpeedWhenAbsent);

}  // namespace

EpsonSettings ReadEpsonSettings(const ParameterSource& parameters, std::uint32_t deviceLineSpeed,
                                const std::function<void()>& loadCharacterSets)
{
    EpsonSettings settings{deviceLineSpeed, kPrintModeBaseWhenAbsent, std::string(), kFormFeedOptionWhenAbsent};

    std::int32_t speedIndex = kLineSpeedIndexWhenAbsent;
    if (parameters.Int(parameter::kLineSpeed, speedIndex)) {
        if (speedIndex >= 0 && speedIndex < static_cast<std::int32_t>(kLineSpeeds.size()))
            settings.LineSpeed = kLineSpeeds[static_cast<std::size_t>(speedIndex)];
    } else {
        settings.LineSpeed = kLineSpeedWhenAbsent;
    }

    std::int32_t printModeBase = kPrintModeBaseWhenAbsent;
    if (parameters.Int(parameter::kPrintModeBase, printModeBase))
        settings.PrintModeBase = printModeBase == 1 ? 1 : 0;

    std::string header;
    if (parameters.Text(parameter::kHeader, header)) {
        settings.HeaderString = format::DecodeHexText(header).substr(0, format::kHeaderStringCapacity);
    } else {
        settings.HeaderString = std::string{static_cast<char>(sp298::kEsc), static_cast<char>(sp298::kPrintMode),
                                            static_cast<char>(settings.PrintModeBase)};
    }

    if (loadCharacterSets)
        loadCharacterSets();

    std::int32_t formFeedOption = kFormFeedOptionWhenAbsent;
    if (parameters.Int(parameter::kFormFeedOption, formFeedOption))
        settings.FormFeedOption = formFeedOption == 1 ? 1 : 0;
    return settings;
}

}  // namespace model
