// A checked GetStatus call: the host's record pre-filled with a marker byte, so that bytes the
// driver should not touch show when it does, and compared with what the port's state gives.
#pragma once

#include <cstdint>
#include <string>

#include "tests/soak/PortState.h"
#include "tests/soak/SoakHost.h"

namespace soak {

// GetStatus on an open printer with a record of size (>= 4) bytes; false with problem set when
// the record, or a byte after it, is not as the state gives.
bool CheckStatus(const SoakHost& host, std::int32_t handle, const PortState& state, std::int32_t size,
                 std::uint8_t fill, std::string& problem);

}  // namespace soak
