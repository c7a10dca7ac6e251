// The interface of CFGSTORE.DLL: GetParamValue.  Windows code only.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "abi/PString.h"
#include "abi/Stdcall.h"
#include "abi/cfgstore.h"
#include "hostenv/cfgstore/core/Delivery.h"
#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/cfgstore/dll/Reports.h"
#include "hostenv/cfgstore/dll/Win32Files.h"
#include "platform/Win32Objects.h"

namespace {

platform::win32::CriticalSection gLock;
cfgstore::ParameterStore gStore;

}  // namespace

extern "C" {

// GetParamValue (CFGSTORE.1): delivers parameter `number` of `set` under `key` (a pstr, the
// driver's file name, any letter case); number -1 is the port binding.  1 when the parameter
// exists: *intValue gets its integer when it has one, text its text as a pstr of at most
// textMax (and 255) characters.  0 when it does not, or key is null, with nothing written.
// Unreadable lines of the parameter file are reported once through the error library.
Bool8 SP_STDCALL GetParamValue(const std::uint8_t* key, std::int32_t set, std::int32_t number,
                               std::int32_t* intValue, std::uint8_t* text, std::int32_t textMax)
{
    platform::win32::KeepLastError keep;
    if (key == nullptr)
        return 0;
    bool found = false;
    std::vector<std::string> reports;
    try {
        const std::string path = cfgstore::dll::CurrentParameterFilePath();
        cfgstore::dll::Win32Files files;
        {
            platform::win32::HeldSection held(gLock);
            reports = gStore.Refresh(path, files);
            const cfgstore::ParameterValue* value = gStore.Find(LoadPString(key), set, number);
            if (value != nullptr) {
                cfgstore::DeliverParameter(*value, intValue, text, textMax);
                found = true;
            }
        }
        // Outside the lock: the error library may take its own.
        for (const std::string& report : reports)
            cfgstore::dll::ReportFileFault(report);
    } catch (...) {
        // Out of memory: the parameter stays absent unless it was already delivered.
    }
    return ToBool8(found);
}

}  // extern "C"

// The export has exactly the function type that callers use.
static_assert(std::is_same_v<decltype(&GetParamValue), cfgstore::GetParamValueFn>);
