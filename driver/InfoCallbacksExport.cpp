// The two callbacks as stdcall functions behind the exception boundary.
#include "diagnostics/ExceptionBoundary.h"
#include "driver/EntryPoints.h"
#include "driver/InfoCallbacks.h"

namespace driver {

// Answers a host's information request with the current device class's details and passes on
// StatusListCallback's address; the three unnamed arguments are ignored.
Bool8 SP_STDCALL DriverInfoCallback(std::uint32_t, std::uint32_t, std::int32_t request, std::uint32_t,
                                    std::uint8_t* info, std::int32_t* error)
{
    return diagnostics::AtBoundary(
        [&] { return ToBool8(FillDriverInfo(CurrentDeviceClass(), request, info, error, StatusListCallback)); });
}

void SP_STDCALL StatusListCallback(char* buffer, std::int32_t size)
{
    // The full text is built before the host's buffer is touched, then cut to fit: size 5 keeps
    // four characters and the zero.
    diagnostics::AtBoundary([&] { CopyStatusList(BuildStatusList(), buffer, size); });
}

}  // namespace driver
