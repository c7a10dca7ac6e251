// The two host libraries the configuration unit loads at run time, as the driver uses them:
// the parameter library CFGSTORE.DLL and the module registry MODREG.DLL.  Their binary
// interfaces are abi/cfgstore.h and abi/modreg.h; here are the names the configuration unit
// uses for them and what the driver itself passes.
#pragma once

#include <cstdint>

#include "abi/cfgstore.h"
#include "abi/modreg.h"

namespace config {

// A module handle of the platform's loader (HMODULE on Windows).
using ModuleHandle = void*;

constexpr const char* kParameterLibraryName = cfgstore::kLibraryName;
constexpr const char* kParameterLibraryDescription = "Driver parameters provider";
constexpr const char* kGetParamValueName = cfgstore::kGetParamValueName;
using cfgstore::GetParamValueFn;
using cfgstore::kPortBindingNumber;

constexpr const char* kModuleRegistryName = modreg::kLibraryName;
using modreg::DllInfoHead;
using modreg::GetDLLInfoFn;
using modreg::kGetDLLInfoName;
using modreg::kRegisterDLLsName;
using modreg::kRegisterFlags;
using modreg::kUnRegisterDLLName;
using modreg::RegisterDLLsFn;
using modreg::UnRegisterDLLFn;

// Room for a full file name read from the loader.
constexpr std::uint32_t kFileNameBufferSize = 1024;
// Characters the scratch text of GetParamInt takes.
constexpr std::int32_t kScratchTextMax = 255;

}  // namespace config
