// A capture port's printer state as the soak sets it, and the status record the driver must
// answer for it: with output pending (any count but 0) BufNotEmpty and the port's time-out
// indication as OutStopped; with nothing pending NotReady when the port is not ready.  An open
// SP-298 printer always sets ModelFlag; bytes from 8 on come back zero.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/sp298.h"

namespace soak {

struct PortState {
    bool Ready = true;
    std::int32_t Pending = 0;
    bool Stopped = false;
    std::int32_t Failures = 0;  // writes still to fail, -1 every write

    std::string Text() const;
};

// The first size bytes of the record GetStatus fills for an open printer in this state
// (size >= 4; the first four bytes hold size).
std::vector<std::uint8_t> ExpectedStatus(const PortState& state, std::int32_t size);

std::string StatusText(const std::uint8_t* record, std::size_t size);

}  // namespace soak
