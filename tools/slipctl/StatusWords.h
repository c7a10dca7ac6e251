// The status record in words, as slipctl shows it.
#pragma once

#include <string>

#include "abi/sp298.h"

namespace slipctl {

// "ready, buffer empty, output running, model flag 1" and the like.
std::string DescribeStatus(const StatusRecord& status);

}  // namespace slipctl
