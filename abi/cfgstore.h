// Binary interface of the parameter library CFGSTORE.DLL: its file name, its one export and
// the parameter number of the port binding.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace cfgstore {

constexpr const char* kLibraryName = "CFGSTORE.DLL";
constexpr const char* kGetParamValueName = "GetParamValue";

// bool8 GetParamValue(pstr key, int32 set, int32 number, int32* intValue, uint8* text,
// int32 textMax): key is the driver's own file name (any letter case), set its device number;
// text receives a pstr of at most textMax characters.
using GetParamValueFn = Bool8(SP_STDCALL*)(const std::uint8_t* key, std::int32_t set, std::int32_t number,
                                           std::int32_t* intValue, std::uint8_t* text, std::int32_t textMax);

// Parameter number that selects the port binding: text the port driver's file name,
// *intValue the port word.
constexpr std::int32_t kPortBindingNumber = -1;

}  // namespace cfgstore
