// configprobe.dll: the configuration unit inside a library of its own, started and shut down
// by the library's entry routine the way the driver's is.  Windows tests only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "abi/PString.h"
#include "abi/Stdcall.h"
#include "config/Config.h"
#include "config/ConfigUnit.h"

extern "C" {

// ProbeSelfFileName (CONFIGPROBE.1): GetSelfFileName into a 256-byte pstr buffer.
void SP_STDCALL ProbeSelfFileName(std::uint8_t* text)
{
    StorePString(text, config::GetSelfFileName());
}

// ProbeGetParamInt (CONFIGPROBE.2): GetParamInt.
Bool8 SP_STDCALL ProbeGetParamInt(std::int32_t set, std::int32_t number, std::int32_t* value)
{
    return ToBool8(config::GetParamInt(set, number, *value));
}

// ProbeGetParamText (CONFIGPROBE.3): GetParamText.
Bool8 SP_STDCALL ProbeGetParamText(std::int32_t set, std::int32_t number, std::uint8_t* text, std::int32_t max)
{
    return ToBool8(config::GetParamText(set, number, text, max));
}

// ProbeGetPortBinding (CONFIGPROBE.4): GetPortBinding.
Bool8 SP_STDCALL ProbeGetPortBinding(std::int32_t set, std::uint8_t* name, std::int32_t max, std::uint32_t* port)
{
    return ToBool8(config::GetPortBinding(set, name, max, *port));
}

// ProbeLoadManagedLibrary (CONFIGPROBE.5): LoadManagedLibrary(name, description, 0).
HMODULE SP_STDCALL ProbeLoadManagedLibrary(const char* name, const std::uint8_t* description)
{
    return static_cast<HMODULE>(config::LoadManagedLibrary(name, LoadPString(description), 0));
}

// ProbeFreeManagedLibrary (CONFIGPROBE.6): FreeManagedLibrary.
Bool8 SP_STDCALL ProbeFreeManagedLibrary(HMODULE module)
{
    return ToBool8(config::FreeManagedLibrary(module));
}


}  // extern "C"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // At process exit nothing is freed, as in the driver.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        config::ShutdownParameterUnit();
        config::ShutdownModuleRegistry();
    }
    return TRUE;
}
