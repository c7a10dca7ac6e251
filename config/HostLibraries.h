// The two host libraries the configuration unit loads at run time, as the driver uses them:
// the parameter library CFGSTORE.DLL and the module registry MODREG.DLL.  Their binary
// interfaces (names, function types, records) are abi/cfgstore.h and abi/modreg.h, used under
// their own names (cfgstore::, modreg::); here is only what the driver itself adds.
#pragma once

#include <cstdint>

#include "abi/cfgstore.h"
#include "abi/modreg.h"

namespace config {

// A module handle of the platform's loader (HMODULE on Windows).
using ModuleHandle = void*;

constexpr const char* kParameterLibraryDescription = "Driver parameters provider";

// Room for a full file name read from the loader.
constexpr std::uint32_t kFileNameBufferSize = 1024;
// Characters the scratch text of GetParamInt takes.
constexpr std::int32_t kScratchTextMax = 255;

}  // namespace config
