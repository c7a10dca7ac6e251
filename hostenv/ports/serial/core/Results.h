// The texts of the port driver's reports (its open answers: abi/portdriver.h).  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/common/core/WriteReports.h"

namespace serialport {

// The error library code of a failed write.
using portdriver::kWriteFailedCode;

// "COM17: write failed (system error 21)"
std::string WriteFailedText(std::uint8_t index, std::uint32_t systemError);
// "COM17: output queue full, 100 bytes not sent"
std::string QueueFullText(std::uint8_t index, std::size_t notSent);
// "COM17: closed with 100 bytes not sent (the printer took nothing for 2500 ms)"
std::string DroppedAtCloseText(std::uint8_t index, std::size_t notSent, std::uint32_t stalledMs);
// "COM17: no data to write (null pointer)"
std::string NoDataText(std::uint8_t index);
// "Serial port handle 5 is not open"
std::string NotOpenText(std::int32_t handle);

}  // namespace serialport
