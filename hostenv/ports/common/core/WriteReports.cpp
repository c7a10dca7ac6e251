// Report texts shared by the port drivers.  Platform-free.
#include "hostenv/ports/common/core/WriteReports.h"

namespace portdriver {

// Builds the texts and nothing more: the caller supplies the port's name, which starts each text,
// and does the reporting. The examples in the header show the exact wording, so change both
// together.
std::string QueueFullText(const std::string& port, std::size_t notSent)
{
    return port + ": output queue full, " + std::to_string(notSent) + " bytes not sent";
}

std::string DroppedAtCloseText(const std::string& port, std::size_t notSent, std::uint32_t stalledMs)
{
    return port + ": closed with " + std::to_string(notSent) + " bytes not sent (the printer took nothing for " +
           std::to_string(stalledMs) + " ms)";
}

std::string NoDataText(const std::string& port)
{
    return port + ": no data to write (null pointer)";
}

std::string NoMemoryText(std::int32_t handle, std::size_t notSent)
{
    return "port handle " + std::to_string(handle) + ": out of memory, " + std::to_string(notSent) + " bytes not sent";
}

}  // namespace portdriver
