// The two host libraries the configuration unit loads at run time, as the driver calls them:
// the parameter library CFGSTORE.DLL and the module registry MODREG.DLL.  Names, entry names,
// function types and the head of the registry's record.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace config {

// A module handle of the platform's loader (HMODULE on Windows).
using ModuleHandle = void*;

constexpr const char* kParameterLibraryName = "CFGSTORE.DLL";
constexpr const char* kParameterLibraryDescription = "Driver parameters provider";
constexpr const char* kGetParamValueName = "GetParamValue";

constexpr const char* kModuleRegistryName = "MODREG.DLL";
constexpr const char* kRegisterDLLsName = "RegisterDLLs";
constexpr const char* kGetDLLInfoName = "GetDLLInfo";
constexpr const char* kUnRegisterDLLName = "UnRegisterDLL";

// Third argument of every RegisterDLLs call.
constexpr std::int32_t kRegisterFlags = 65534;
// Parameter number that selects the port binding.
constexpr std::int32_t kPortBindingNumber = -1;
// The notice naming a library that the system's standard search found, when the host opted in
// to it (platform/LibrarySearch.h).
constexpr std::int32_t kStandardSearchNoticeCode = 54;
// Room for a full file name read from the loader.
constexpr std::uint32_t kFileNameBufferSize = 1024;
// Characters the scratch text of GetParamInt takes.
constexpr std::int32_t kScratchTextMax = 255;

// bool8 GetParamValue(pstr key, int32 set, int32 number, int32* intValue, uint8* text,
// int32 textMax)
using GetParamValueFn = Bool8(SP_STDCALL*)(const std::uint8_t* key, std::int32_t set, std::int32_t number,
                                           std::int32_t* intValue, std::uint8_t* text, std::int32_t textMax);

// int32 RegisterDLLs(cstr name, int32 kind, int32 flags, int32 reserved1, int32* registration,
// int32 reserved2, pstr description): 1 or more when registered and loaded.
using RegisterDLLsFn = std::int32_t(SP_STDCALL*)(const char* name, std::int32_t kind, std::int32_t flags,
                                                 std::int32_t reserved1, std::int32_t* registration,
                                                 std::int32_t reserved2, const std::uint8_t* description);

#pragma pack(push, 1)
// The part of the registry's record that the driver reads: it begins with the module handle.
struct DllInfoHead {
    ModuleHandle Module;
};
#pragma pack(pop)

// DllInfo* GetDLLInfo(int32 registration)
using GetDLLInfoFn = const DllInfoHead*(SP_STDCALL*)(std::int32_t registration);

// bool8 UnRegisterDLL(HMODULE module)
using UnRegisterDLLFn = Bool8(SP_STDCALL*)(ModuleHandle module);

}  // namespace config
