// The report texts of a failed write that every port driver words alike (reported with
// portdriver::kWriteFailedCode of abi/portdriver.h).  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "abi/portdriver.h"

namespace portdriver {

// "COM17: output queue full, 100 bytes not sent"
std::string QueueFullText(const std::string& port, std::size_t notSent);
// "COM17: closed with 100 bytes not sent (the printer took nothing for 2500 ms)"
std::string DroppedAtCloseText(const std::string& port, std::size_t notSent, std::uint32_t stalledMs);
// "COM17: no data to write (null pointer)"
std::string NoDataText(const std::string& port);
// "port handle 5: out of memory, 100 bytes not sent"
std::string NoMemoryText(std::int32_t handle, std::size_t notSent);

}  // namespace portdriver
