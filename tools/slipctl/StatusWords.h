// The status record in words, as slipctl shows it, and what it means for the exit code.
#pragma once

#include <string>

#include "abi/sp298.h"

namespace slipctl {

// "ready, nothing pending, model flag 1 (the driver's SP-298 model)" and the like.  While
// output is pending the driver does not ask whether the printer is ready.
std::string DescribeStatus(const StatusRecord& status);

// True when the printer can take a print now: ready, nothing pending, output not stopped.
bool StatusIsReady(const StatusRecord& status);

}  // namespace slipctl
