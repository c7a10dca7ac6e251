// What an open network port shows of itself: its readiness and its handle string.
// Platform-free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/net/core/Address.h"

namespace netport {

struct PortView {
    Address Target;             // as netport.ini gives it
    std::string Peer;           // the address connected to, "192.168.1.50:9100"
    bool TwoWay = false;        // opened with InitTwoWay
    bool Failed = false;        // the connection is lost
    std::uint32_t Failure = 0;  // Failed: the system error (wsa::kDisconnected: closed by the printer)
    bool TimedOut = false;      // output has not moved for the write time-out
    std::uint32_t WriteTimeoutMs = 0;
    std::size_t DroppedInput = 0;  // two-way: input dropped since the connection began, no callback taking it
};

// Ready: connected, and output moving (no write time-out since the last full write).
constexpr bool IsReadyForOutput(const PortView& view) noexcept
{
    return !view.Failed && !view.TimedOut;
}

// The text GetHandleString answers: "printer.example:9100 (192.168.1.50:9100) connected,
// two-way", "192.168.1.50:9100 stalled (nothing taken for 10000 ms), one-way",
// "192.168.1.50:9100 connection lost (system error 10054), one-way"; ", 4096 input bytes
// dropped" at the end when input came that no callback took in time.  The peer is left out when
// it reads as the target.
std::string DescribePort(const PortView& view);

}  // namespace netport
