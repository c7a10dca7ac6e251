// The network port as the output channel's device: sends to the port's connection of the
// moment, and ends a write that makes no progress for the write time-out; at process exit, the
// same sends from the exiting thread.  Windows code only.
#pragma once

#include <winsock2.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/common/win32/OutputDevice.h"
#include "hostenv/ports/net/win32/Connection.h"

namespace netport::win32 {

class ConnectionOutput final : public portdriver::win32::OutputDevice {
public:
    explicit ConnectionOutput(DWORD writeTimeoutMs) noexcept : writeTimeoutMs_(writeTimeoutMs) {}

    // The connection written to from now on (null: none), its silence bounded by the write
    // time-out (BoundSilence).  The port changes it only while the channel has failed, so no
    // write is under way then.
    void Use(std::shared_ptr<Connection> connection);

    Result Write(const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept override;
    // What the connection has taken goes out; a server of the Com Port Control option is asked
    // to drop what it holds for the printer (PURGE-DATA).
    void PurgeOutput() noexcept override;

    void ChunkStarting() noexcept override { chunkSent_ = 0; }
    // What the writer's sends of its chunk took, as it counted them after each send.  A writer
    // ended inside a send that the connection took has not counted it: those bytes go again.
    DWORD ChunkTakenAtExit(DWORD length) noexcept override;
    // Sends to the connection unless a thread that was ended holds the lock guarding it.
    Result WriteAtExit(const std::uint8_t* data, DWORD length) noexcept override;

private:
    std::shared_ptr<Connection> Current();
    // A write through the connection's link: it waits while the link holds output (up to the
    // write time-out, or a wake event), then sends the data in the link's form after what the
    // link owes.
    Result WriteThroughLink(ConnectionLink& link, SOCKET socket, const std::uint8_t* data, DWORD length,
                            const HANDLE* wake, DWORD wakeCount, bool atExit) noexcept;
    // False with the result to answer when the write ended while held.
    bool WaitWhileHeld(ConnectionLink& link, SOCKET socket, const HANDLE* wake, DWORD wakeCount,
                       Result& held) noexcept;
    // The sends of one write on socket, until length bytes are taken, progress was made and
    // the connection is full, a send fails, the write time-out passes without progress, or one
    // of the wake events is set.
    Result Send(SOCKET socket, const std::uint8_t* data, DWORD length, const HANDLE* wake, DWORD wakeCount) noexcept;

    DWORD writeTimeoutMs_;
    portdriver::win32::CriticalSection lock_;
    std::shared_ptr<Connection> connection_;
    volatile LONG chunkSent_ = 0;  // bytes of the chunk in flight that the connection took
    bool countSends_ = true;       // false while Send carries a link's form (counted after)
    std::vector<std::uint8_t> wire_;  // a link's form of the chunk in flight
};

}  // namespace netport::win32
