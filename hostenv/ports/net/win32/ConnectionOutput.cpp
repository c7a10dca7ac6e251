// Writes of a network port.  Windows code only.
#include "hostenv/ports/net/win32/ConnectionOutput.h"

#include <algorithm>
#include <climits>

#include "hostenv/ports/net/core/PrinterStatus.h"
#include "hostenv/ports/net/core/WriteTiming.h"
#include "hostenv/ports/net/win32/Connector.h"

namespace netport::win32 {

namespace {

// While the connection takes nothing, the writer looks at its wake events this often.  A
// printer that reads never waits for it.
constexpr DWORD kWaitSliceMs = 20;
// A write that moves output goes on for this long at most before it tells the channel, and
// for half the write time-out at most (a Print waits that long for room).
constexpr DWORD kProgressMs = 20;

}  // namespace

void ConnectionOutput::Use(std::shared_ptr<Connection> connection)
{
    if (connection)
        BoundSilence(connection->Socket(), writeTimeoutMs_);
    if (connection && connection->Link() != nullptr)
        wire_.reserve(2 * kChunkBytes + 4096);  // a chunk of 0xFF doubled, and what is owed
    portdriver::win32::HeldSection hold(lock_);
    connection_ = std::move(connection);
}

std::shared_ptr<Connection> ConnectionOutput::Current()
{
    portdriver::win32::HeldSection hold(lock_);
    return connection_;
}

ConnectionOutput::Result ConnectionOutput::Write(const std::uint8_t* data, DWORD length, const HANDLE* wake,
                                                 DWORD wakeCount) noexcept
{
    std::shared_ptr<Connection> connection;
    try {
        connection = Current();
    } catch (...) {
    }
    if (!connection) {
        Result result;
        result.Error = WSAENOTCONN;
        return result;
    }
    if (ConnectionLink* link = connection->Link())
        return WriteThroughLink(*link, connection->Socket(), data, length, wake, wakeCount, false);
    return Send(connection->Socket(), data, length, wake, wakeCount);
}

void ConnectionOutput::PurgeOutput() noexcept
{
    try {
        if (const std::shared_ptr<Connection> connection = Current())
            if (ConnectionLink* link = connection->Link())
                link->Purge(connection->Socket());
    } catch (...) {
    }
}

bool ConnectionOutput::WaitWhileHeld(ConnectionLink& link, SOCKET socket, const HANDLE* wake, DWORD wakeCount,
                                     Result& held) noexcept
{
    const DWORD start = GetTickCount();
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    const DWORD count = std::min<DWORD>(wakeCount, MAXIMUM_WAIT_OBJECTS - 1);
    std::copy(wake, wake + count, handles);
    handles[count] = link.Changed();
    while (link.HoldsOutput()) {
        // Held by the printer's status: nothing of a print has gone since it was asked, so
        // asking again cannot land inside one.
        link.AskStatusWhileHeld(socket, kStatusFreshMs);
        const DWORD still = GetTickCount() - start;
        if (still >= writeTimeoutMs_) {
            held.Ok = true;
            held.TimedOut = true;
            return false;
        }
        const DWORD woken = WaitForMultipleObjects(count + 1, handles, FALSE,
                                                   std::min<DWORD>(writeTimeoutMs_ - still, kStatusReplyTimeoutMs));
        if (woken < WAIT_OBJECT_0 + count) {
            held.Ok = true;
            held.Woken = static_cast<int>(woken - WAIT_OBJECT_0);
            return false;
        }
    }
    return true;
}

ConnectionOutput::Result ConnectionOutput::WriteThroughLink(ConnectionLink& link, SOCKET socket,
                                                            const std::uint8_t* data, DWORD length,
                                                            const HANDLE* wake, DWORD wakeCount, bool atExit) noexcept
{
    Result result;
    if (!atExit && !WaitWhileHeld(link, socket, wake, wakeCount, result))
        return result;
    if (atExit) {
        // A thread that was ended may hold either lock for good: then nothing is sent.
        if (!link.SendLock().TryEnter()) {
            result.Error = WSAENOTCONN;
            return result;
        }
        if (!link.StateLock().TryEnter()) {
            link.SendLock().Leave();
            result.Error = WSAENOTCONN;
            return result;
        }
    } else {
        link.SendLock().Enter();
    }
    std::size_t owed = 0;
    try {
        owed = link.PrepareData(data, length, wire_);
    } catch (...) {
        if (atExit)
            link.StateLock().Leave();
        link.SendLock().Leave();
        result.Error = ERROR_NOT_ENOUGH_MEMORY;
        return result;
    }
    countSends_ = false;
    result = Send(socket, wire_.data(), static_cast<DWORD>(wire_.size()), wake, wakeCount);
    result.Bytes = link.DataTaken(data, length, wire_, owed, result.Bytes);
    chunkSent_ = static_cast<LONG>(result.Bytes);
    if (result.Ok && !result.TimedOut && result.Woken < 0 && result.Bytes == length && link.Owing()) {
        // The last byte was a 0xFF whose second half did not fit: it goes now, as the rest of
        // this write, so that no print ends with half of one (the wire buffer has room).
        const std::size_t owing = link.PrepareData(data, 0, wire_);
        const Result rest = Send(socket, wire_.data(), static_cast<DWORD>(wire_.size()), wake, wakeCount);
        link.DataTaken(data, 0, wire_, owing, rest.Bytes);
    }
    countSends_ = true;
    link.FlushOwed(socket);
    if (atExit)
        link.StateLock().Leave();
    link.SendLock().Leave();
    if (!atExit)
        link.SendOwedIfFree(socket);
    return result;
}

DWORD ConnectionOutput::ChunkTakenAtExit(DWORD length) noexcept
{
    return std::min(static_cast<DWORD>(chunkSent_), length);
}

ConnectionOutput::Result ConnectionOutput::WriteAtExit(const std::uint8_t* data, DWORD length) noexcept
{
    Result result;
    result.Error = WSAENOTCONN;
    if (!lock_.TryEnter())
        return result;
    SOCKET socket = INVALID_SOCKET;
    ConnectionLink* link = nullptr;
    if (connection_) {
        socket = connection_->Socket();  // the port keeps the connection: no reference is taken
        link = connection_->Link();
    }
    lock_.Leave();
    if (socket == INVALID_SOCKET)
        return result;
    if (link != nullptr)
        return WriteThroughLink(*link, socket, data, length, nullptr, 0, true);
    return Send(socket, data, length, nullptr, 0);
}

ConnectionOutput::Result ConnectionOutput::Send(SOCKET socket, const std::uint8_t* data, DWORD length,
                                                const HANDLE* wake, DWORD wakeCount) noexcept
{
    Result result;
    // The write goes on while the connection keeps taking bytes, and ends with what went once
    // progressMs have passed, so that the channel sees the progress (a Print waiting for room,
    // Pending) that often at least.  Without progress it ends on the write time-out; a wait only
    // comes before the first byte then.  Under Wine each send, each look at the wake events and
    // each wait for room is a system call: one send asks for all that is left, and the wake
    // events are looked at once a wait slice, or before the first wait.
    const DWORD progressMs = std::min(kProgressMs, writeTimeoutMs_ / 2);
    const DWORD start = GetTickCount();
    DWORD lastLook = start - kWaitSliceMs;
    for (;;) {
        const int wanted = static_cast<int>(std::min<DWORD>(length - result.Bytes, INT_MAX));
        const int sent = send(socket, reinterpret_cast<const char*>(data + result.Bytes), wanted, 0);
        if (sent > 0) {
            result.Bytes += static_cast<DWORD>(sent);
            if (countSends_)
                chunkSent_ = static_cast<LONG>(result.Bytes);
            if (result.Bytes == length) {
                result.Ok = true;
                return result;
            }
            // Short: full for now.  The next send may find room already (a chunk that fits the
            // connection's buffer is rarely short; measured, going to the wait for room first
            // instead gained nothing, on the loopback interface or over a veth pair).
            continue;
        }
        const int error = WSAGetLastError();
        if (sent == SOCKET_ERROR && error != WSAEWOULDBLOCK) {
            result.Error = static_cast<DWORD>(error);
            return result;
        }
        const DWORD now = GetTickCount();
        const DWORD still = now - start;
        if (result.Bytes != 0 && still >= progressMs) {
            // Taken in part, and full now: the channel counts what went, then writes again.
            result.Ok = true;
            return result;
        }
        // The connection takes nothing now: wait for room, a wake event, or the time-out.
        if (result.Bytes == 0 && still >= writeTimeoutMs_) {
            result.Ok = true;
            result.TimedOut = true;
            return result;
        }
        if (wakeCount != 0 && now - lastLook >= kWaitSliceMs) {
            lastLook = now;
            const DWORD woken = WaitForMultipleObjects(wakeCount, wake, FALSE, 0);
            if (woken < WAIT_OBJECT_0 + wakeCount) {
                result.Ok = true;
                result.Woken = static_cast<int>(woken - WAIT_OBJECT_0);
                return result;
            }
        }
        const DWORD bound = result.Bytes != 0 ? progressMs : writeTimeoutMs_;
        const DWORD slice = std::min(kWaitSliceMs, bound - std::min(still, bound));
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(socket, &writable);
        timeval wait;
        wait.tv_sec = 0;
        wait.tv_usec = static_cast<long>(std::max<DWORD>(slice, 1) * 1000);
        select(0, nullptr, &writable, nullptr, &wait);  // what it says, the next send tells
    }
}

}  // namespace netport::win32
