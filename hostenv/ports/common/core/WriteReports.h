// The error library code of a failed write and the report texts every port driver words alike.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace portdriver {

// The error library code of a failed write: the printer driver reads it back from LastError.
constexpr std::int32_t kWriteFailedCode = 3658;

// "COM17: output queue full, 100 bytes not sent"
std::string QueueFullText(const std::string& port, std::size_t notSent);
// "COM17: closed with 100 bytes not sent (the printer took nothing for 2500 ms)"
std::string DroppedAtCloseText(const std::string& port, std::size_t notSent, std::uint32_t stalledMs);
// "COM17: no data to write (null pointer)"
std::string NoDataText(const std::string& port);

}  // namespace portdriver
