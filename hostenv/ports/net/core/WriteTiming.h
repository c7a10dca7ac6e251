// How a network port cuts and times its output.  Platform-free.
#pragma once

#include <cstdint>

#include "hostenv/ports/common/core/OutputTiming.h"
#include "hostenv/ports/net/core/PortFile.h"

namespace netport {

// Bytes handed to the connection at a time: OutputBufferCount is exact to this.  Each chunk
// costs the writer a round of its own (under Wine the send and the wake-up of a Print that
// waits for room, each a wineserver round trip), so chunks are large: a slip is one chunk.  And
// a chunk fits whole in the loopback connection's empty buffer (Linux, under Wine, takes
// 261,932 bytes at once of the 128 KiB asked): one that does not costs a wait for room and a
// second send for its last bytes.  Measured under Wine to a far end that reads as fast as it can
// (bench/figures.sh, bench/roundtrips.sh), in Prints of 256 KiB: 224 and 240 KiB chunks 0.8 to
// 1.27 GB/s and 1.0 to 1.1 wineserver requests per 64 KiB, 128 and 192 KiB 0.6 to 0.93 GB/s and
// 1.9, 256 KiB 0.38 GB/s and 2.2, 64 KiB 0.31 GB/s.  224 KiB leaves room for the system's
// overhead.  (On a printer's network, with its small send buffer, the chunk matters little.)
constexpr std::uint32_t kChunkBytes = 224 * 1024;
// What the connection's own send buffer holds besides (counts as sent).  Fixed and small, so
// that a printer that stops reading or is switched off soon shows as pending output and the
// write times out: what the system holds is not known to have arrived (Linux, under Wine, holds
// twice the size asked).  8 KiB is Windows XP's own default; it costs nothing at a printer's
// pace and keeps a 100 Mbit/s line full (a gigabyte a second measured over a veth pair).
constexpr int kSocketSendBuffer = 8 * 1024;
// The same on the loopback interface, where the far end is a process of this machine, whose
// end the system always tells, and whose 64 KiB segments would each wait for a delayed ACK
// behind a small buffer (2 MB/s): room for two segments.  Not more: with 256 KiB asked the
// connection alone takes the 512 KiB a printer that stops reading is given in the tests, so no
// output shows as pending and a clear finds nothing left to drop.
constexpr int kLoopbackSocketSendBuffer = 128 * 1024;

// A write ends as timed out when nothing has moved for the port's write time-out, whatever its
// length; a full queue waits as long for room, and a close as long for output to move.
constexpr portdriver::WriteTiming WriteTimingFor(const PortEntry& entry) noexcept
{
    return portdriver::WriteTiming{kChunkBytes, entry.WriteTimeoutMs, 0};
}

}  // namespace netport
