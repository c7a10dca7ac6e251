// Opening and closing a printer of the driver, each call under the structured-exception guard.
#include "tools/slipctl/PrinterSession.h"

#include "tools/slipctl/DriverCall.h"

namespace slipctl {

PrinterSession::~PrinterSession()
{
    std::string ignored;
    Close(&ignored);
}

PrinterSession::OpenResult PrinterSession::Open(std::int32_t device, std::string* raised)
{
    std::int32_t handle = -1;
    if (!CallDriver([&] { handle = driver_.InitPrinter(device); }, raised))
        return OpenResult::Raised;
    if (handle < 0)
        return OpenResult::NotOpened;
    handle_ = handle;
    return OpenResult::Opened;
}

bool PrinterSession::Close(std::string* raised)
{
    if (handle_ < 0)
        return true;
    const std::int32_t handle = handle_;
    handle_ = -1;
    return CallDriver([&] { driver_.Done(handle); }, raised);
}

}  // namespace slipctl
