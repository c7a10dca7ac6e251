// One TCP connection of a network port: its socket and the reader that watches it.  Windows
// code only.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/InputDelivery.h"
#include "hostenv/ports/common/win32/WorkerThread.h"
#include "hostenv/ports/net/win32/ConnectionLink.h"
#include "hostenv/ports/net/win32/Winsock.h"

namespace netport::win32 {

// The reader reads the socket for as long as the connection lives, so that a far end that
// closes (or a connection that breaks) is known at once, whether output flows or not.  What it
// reads goes to the host's callback on a two-way port and is dropped on a one-way port; on a
// two-way port without a callback up to kHeldInputBytes wait for one, and what comes beyond
// them is dropped and counted (DroppedInput): the socket is read all the same, so that input
// nobody takes never hides a lost connection.
class Connection {
public:
    // Told, on the reader thread, that the connection ended: wsa::kDisconnected when the far
    // end closed it, else the system's error.
    class Watcher {
    public:
        virtual void ConnectionLost(const Connection& connection, DWORD error) = 0;
        // Told, on the reader thread, about every kTickMs while the link wants ticks (status
        // requests while the port is idle).
        virtual void ConnectionTick(Connection& connection) = 0;

    protected:
        ~Watcher() = default;
    };

    static constexpr std::size_t kHeldInputBytes = 64 * 1024;

    // The reader of a link that wants ticks wakes this often.
    static constexpr DWORD kTickMs = 100;

    // link: the Telnet layer and status requests of the connection, or null (raw, no status).
    Connection(ScopedSocket socket, std::string peer, std::unique_ptr<ConnectionLink> link) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Valid() const noexcept { return winsock_.Valid() && readable_.Valid() && stop_.Valid(); }
    SOCKET Socket() const noexcept { return socket_.Get(); }
    const std::string& Peer() const noexcept { return peer_; }
    ConnectionLink* Link() const noexcept { return link_.get(); }
    // True on the connection's own reader: a call made from the host's input callback, which
    // nothing more of this connection is read while it runs.
    bool OnReader() const noexcept { return reader_.IsCurrent(); }
    // Before Start: input that came while the link negotiated, for the reader to deliver first.
    void HoldInput(std::vector<std::uint8_t> input) { early_ = std::move(input); }
    // Bytes of input dropped since the connection began, because kHeldInputBytes waited.
    std::size_t DroppedInput() const noexcept { return dropped_.load(std::memory_order_relaxed); }

    // Starts the reader, which holds self and keepAlive (the port, owner of delivery and
    // watcher) while it runs.  delivery null: a one-way port.
    bool Start(const std::shared_ptr<Connection>& self, std::shared_ptr<void> keepAlive,
               portdriver::win32::InputDelivery* delivery, Watcher& watcher);
    // Stops the reader and waits for it to end (at once when called on the reader itself,
    // from the input callback: it ends when the callback returns).  The socket closes with
    // the last reference.
    void Stop() noexcept;
    // Tells the reader to stop and returns at once: the reader holds its connection, and ends
    // by itself, at the latest when a callback under way returns.
    void StopSoon() noexcept { stop_.Set(); }

private:
    void RunReader(portdriver::win32::InputDelivery* delivery, Watcher& watcher);

    WinsockSession winsock_;  // first: the socket closes while Winsock is in use
    ScopedSocket socket_;
    std::string peer_;
    std::unique_ptr<ConnectionLink> link_;
    std::vector<std::uint8_t> early_;
    portdriver::win32::Event readable_{portdriver::win32::Event::Kind::Manual};  // the socket's network events
    portdriver::win32::Event stop_{portdriver::win32::Event::Kind::Manual};
    std::atomic<std::size_t> dropped_{0};
    portdriver::win32::WorkerThread reader_;
};

}  // namespace netport::win32
