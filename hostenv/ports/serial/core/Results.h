// The port driver's result values and the texts of its reports.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/common/core/WriteReports.h"

namespace serialport {

// Answers of InitPrinter and InitTwoWay besides a handle (>= 0).
constexpr std::int32_t kOpenInUse = -1;         // the port is already open
constexpr std::int32_t kOpenNoPort = -3;        // no such port, or the system would not open it
constexpr std::int32_t kOpenBadSettings = -4;   // line speed not valid, or the device refused the settings
constexpr std::int32_t kOpenNoResources = -5;   // memory, events or threads could not be had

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
