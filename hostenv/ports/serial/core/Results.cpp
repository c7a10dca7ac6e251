// Texts of the port driver's reports.  Platform-free.
#include "hostenv/ports/serial/core/Results.h"

#include "hostenv/ports/serial/core/PortSettings.h"

namespace serialport {

// Words the port's reports, each led by the COM name from PortName, except NotOpenText, which has
// only a handle to go by. The texts for a full queue, a close with bytes left and missing data
// come from the shared portdriver functions, with the name passed in.
std::string WriteFailedText(std::uint8_t index, std::uint32_t systemError)
{
    return PortName(index) + ": write failed (system error " + std::to_string(systemError) + ")";
}

std::string NotOpenText(std::int32_t handle)
{
    return "Serial port handle " + std::to_string(handle) + " is not open";
}

}  // namespace serialport
