// How a network port cuts and times its output.  Platform-free.
#pragma once

#include <cstdint>

#include "hostenv/ports/common/core/OutputTiming.h"
#include "hostenv/ports/net/core/PortFile.h"

namespace netport {

// Bytes handed to the connection at a time: OutputBufferCount is exact to this.  Each chunk
// costs the writer a round of its own, so chunks are large: a slip is one chunk.
constexpr std::uint32_t kChunkBytes = 64 * 1024;
// What the connection's own send buffer holds besides (counts as sent).  Fixed and small, so
// that a printer that stops reading or is switched off soon shows as pending output and the
// write times out: what the system holds is not known to have arrived (Linux, under Wine, holds
// twice the size asked).  8 KiB is Windows XP's own default; it costs nothing at a printer's
// pace and keeps a 100 Mbit/s line full (a gigabyte a second measured over a veth pair).
constexpr int kSocketSendBuffer = 8 * 1024;
// The same on the loopback interface, where the far end is a process of this machine, whose
// end the system always tells, and whose 64 KiB segments would each wait for a delayed ACK
// behind a small buffer (2 MB/s): room for two segments.
constexpr int kLoopbackSocketSendBuffer = 128 * 1024;

// A write ends as timed out when nothing has moved for the port's write time-out, whatever its
// length; a full queue waits as long for room, and a close as long for output to move.
constexpr portdriver::WriteTiming WriteTimingFor(const PortEntry& entry) noexcept
{
    return portdriver::WriteTiming{kChunkBytes, entry.WriteTimeoutMs, 0};
}

}  // namespace netport
