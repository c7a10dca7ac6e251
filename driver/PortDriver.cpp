// Binding the port driver's functions by name, and the defaults for the missing ones.
#include "driver/PortDriver.h"

#include <type_traits>

#include "config/Loader.h"
#include "driver/PortEntries.h"

namespace driver::port {

// Null overwrites what the entry held, including a built-in default set by the member
// initialisers, so FillPortDefaults has to run before anything is called through these entries.
// Create comes here only with a library loaded.
void LookUpPortEntries(TDevice& device)
{
    const config::ModuleHandle library = device.PortLibrary;
    ForEachEntry([&](const auto& entry) {
        using Fn = std::remove_reference_t<decltype(device.*(entry.Member))>;
        device.*(entry.Member) = config::FindEntryAs<Fn>(library, entry.Name);
    });
}

// On a freshly constructed device without a library this changes nothing, because the member
// initialisers already hold the same defaults.
void FillPortDefaults(TDevice& device)
{
    ForEachEntry([&](const auto& entry) {
        if (device.*(entry.Member) == nullptr && entry.Default != nullptr)
            device.*(entry.Member) = entry.Default;
    });
}

Bool8 SP_STDCALL NoQuery(std::int32_t) { return 0; }
std::int32_t SP_STDCALL NoCount(std::int32_t) { return 0; }
void SP_STDCALL NoHandleCall(std::int32_t) {}
void SP_STDCALL NoWrite(std::int32_t, const std::uint8_t*, std::int32_t) {}
Bool8 SP_STDCALL NoHandleString(std::int32_t, std::uint8_t*, std::int32_t) { return 0; }
void SP_STDCALL NoSetFlag(std::int32_t, Bool8) {}
void SP_STDCALL NoSetInputCallBack(std::int32_t, portdriver::InputCallbackFn, void*) {}
void SP_STDCALL NoTwoWordCall(std::int32_t, std::int32_t) {}
void SP_STDCALL NoOutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

}  // namespace driver::port
