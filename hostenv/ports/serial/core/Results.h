// The texts of the port driver's own reports; those it words as every port driver does, with
// the port's name (PortName), are ../../common/core/WriteReports.h; its open answers are
// abi/portdriver.h's.  Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/common/core/WriteReports.h"

namespace serialport {

// "COM17: write failed (system error 21)"
std::string WriteFailedText(std::uint8_t index, std::uint32_t systemError);
// "Serial port handle 5 is not open"
std::string NotOpenText(std::int32_t handle);

}  // namespace serialport
