// Binary interface of the module registry MODREG.DLL: its file name, its three exports and the
// head of the record that GetDLLInfo answers.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace modreg {

constexpr const char* kLibraryName = "MODREG.DLL";
constexpr const char* kRegisterDLLsName = "RegisterDLLs";
constexpr const char* kGetDLLInfoName = "GetDLLInfo";
constexpr const char* kUnRegisterDLLName = "UnRegisterDLL";

// The flags a driver passes to every RegisterDLLs call.
constexpr std::int32_t kRegisterFlags = 65534;

// int32 RegisterDLLs(cstr name, int32 kind, int32 flags, int32 reserved1, int32* registration,
// int32 reserved2, pstr description): 1 or more when registered and loaded.
using RegisterDLLsFn = std::int32_t(SP_STDCALL*)(const char* name, std::int32_t kind, std::int32_t flags,
                                                 std::int32_t reserved1, std::int32_t* registration,
                                                 std::int32_t reserved2, const std::uint8_t* description);

#pragma pack(push, 1)
// The part of the registry's record that a driver reads: it begins with the module handle.
struct DllInfoHead {
    void* Module;
};
#pragma pack(pop)

// DllInfo* GetDLLInfo(int32 registration)
using GetDLLInfoFn = const DllInfoHead*(SP_STDCALL*)(std::int32_t registration);

// bool8 UnRegisterDLL(HMODULE module)
using UnRegisterDLLFn = Bool8(SP_STDCALL*)(void* module);

}  // namespace modreg
