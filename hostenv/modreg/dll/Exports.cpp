// The interface of MODREG.DLL: RegisterDLLs, GetDLLInfo, UnRegisterDLL.  Windows code only.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "abi/Stdcall.h"
#include "abi/modreg.h"
#include "hostenv/modreg/dll/Win32Host.h"

using modreg::dll::TheRegistry;

extern "C" {

// RegisterDLLs (MODREG.1): loads the library `name` (LoadLibraryA) and registers it; a library
// registered before gets one more registration on its record.  *registration receives the id
// for GetDLLInfo.  1 when registered; -1 when the name is refused (nothing loaded); 0 when the
// load fails or name or registration is null.  reserved1 and reserved2 are not examined.
std::int32_t SP_STDCALL RegisterDLLs(const char* name, std::int32_t kind, std::int32_t flags,
                                     std::int32_t /*reserved1*/, std::int32_t* registration,
                                     std::int32_t /*reserved2*/, const std::uint8_t* description)
{
    try {
        return TheRegistry().Register(name, kind, flags, registration, description);
    } catch (...) {
        return modreg::kNotLoaded;
    }
}

// GetDLLInfo (MODREG.2): the record of a registration (DllInfoRecord: the HMODULE first);
// null for an unknown id or a library whose registrations are all closed.
const modreg::DllInfoHead* SP_STDCALL GetDLLInfo(std::int32_t registration)
{
    try {
        return reinterpret_cast<const modreg::DllInfoHead*>(TheRegistry().Info(registration));
    } catch (...) {
        return nullptr;
    }
}

// UnRegisterDLL (MODREG.3): closes one registration of the library; the last one frees it
// (FreeLibrary).  1 when done; 0 for a null or unknown module, or when FreeLibrary fails.
Bool8 SP_STDCALL UnRegisterDLL(void* module)
{
    try {
        return TheRegistry().Unregister(module);
    } catch (...) {
        return 0;
    }
}

}  // extern "C"

// The exports have exactly the function types that callers use.
static_assert(std::is_same_v<decltype(&RegisterDLLs), modreg::RegisterDLLsFn>);
static_assert(std::is_same_v<decltype(&GetDLLInfo), modreg::GetDLLInfoFn>);
static_assert(std::is_same_v<decltype(&UnRegisterDLL), modreg::UnRegisterDLLFn>);
// The record the registry answers begins with the head that callers read.
static_assert(offsetof(modreg::DllInfoRecord, Module) == 0);
