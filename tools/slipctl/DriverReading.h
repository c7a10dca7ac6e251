// What the driver makes of one parameter set of a parameter file: the port binding, the
// SP-298's settings (read by the model's own code, model/EpsonSettings.h) and the character sets.
// The parameters are delivered as the stand-in CFGSTORE.DLL delivers them
// (hostenv/cfgstore/core/Delivery.h): a text that is no integer leaves the driver's integer alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hostenv/cfgstore/core/ParameterFile.h"
#include "model/EpsonSettings.h"
#include "tools/slipctl/CharacterSets.h"

namespace slipctl {

struct DriverReading {
    bool Bound = false;          // a port binding is there
    std::string PortLibrary;     // its library name
    std::uint32_t PortWord = 0;
    model::EpsonSettings Settings{};
    CharacterSets Sets;
};

DriverReading ReadDriverParameters(const cfgstore::ParameterTable& table, std::string_view driverName,
                                   std::int32_t set);

// "0x1F": a port word or a code in hexadecimal.
std::string HexWord(std::uint32_t value);

// "1B 21 01"; "nothing" for no bytes.
std::string HexBytes(std::string_view bytes);

}  // namespace slipctl
