// How a network port cuts and times its output.  Platform-free.
#pragma once

#include <cstdint>

#include "hostenv/ports/common/core/OutputTiming.h"
#include "hostenv/ports/net/core/PortFile.h"

namespace netport {

// Bytes handed to the connection at a time: OutputBufferCount is exact to this.  Each chunk
// costs the writer a round of its own, so chunks are large: a slip is one chunk.
constexpr std::uint32_t kChunkBytes = 64 * 1024;
// What the connection's own send buffer holds besides (counts as sent).  Fixed, so that a
// printer that stops reading soon shows as pending output; large enough for two segments of
// the loopback interface, whose 64 KiB segments would otherwise each wait for an ACK.
constexpr int kSocketSendBuffer = 128 * 1024;

// A write ends as timed out when nothing has moved for the port's write time-out, whatever its
// length; a full queue waits as long for room, and a close as long for output to move.
constexpr portdriver::WriteTiming WriteTimingFor(const PortEntry& entry) noexcept
{
    return portdriver::WriteTiming{kChunkBytes, entry.WriteTimeoutMs, 0};
}

}  // namespace netport
