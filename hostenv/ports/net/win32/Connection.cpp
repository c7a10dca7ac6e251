// The reader of a network port's connection.  Windows code only.
#include "hostenv/ports/net/win32/Connection.h"

#include <algorithm>
#include <vector>

#include "hostenv/ports/net/core/Results.h"

namespace netport::win32 {

Connection::Connection(ScopedSocket socket, std::string peer, std::unique_ptr<ConnectionLink> link) noexcept
    : socket_(std::move(socket)), peer_(std::move(peer)), link_(std::move(link))
{
}

bool Connection::Start(const std::shared_ptr<Connection>& self, std::shared_ptr<void> keepAlive,
                       portdriver::win32::InputDelivery* delivery, Watcher& watcher)
{
    return reader_.Start([self, keepAlive = std::move(keepAlive), delivery, &watcher] {
        self->RunReader(delivery, watcher);
    });
}

void Connection::Stop() noexcept
{
    // Set before Join: an idle reader waits without a time limit, and only this event is sure to
    // wake it.
    stop_.Set();
    reader_.Join();
}

void Connection::RunReader(portdriver::win32::InputDelivery* delivery, Watcher& watcher)
{
    // The socket's reads and its end set readable_; each read, and each WSAEnumNetworkEvents,
    // lets the next one be signalled.
    if (WSAEventSelect(socket_.Get(), readable_.Get(), FD_READ | FD_CLOSE) != 0) {
        watcher.ConnectionLost(*this, static_cast<DWORD>(WSAGetLastError()));
        return;
    }
    std::vector<std::uint8_t> held;  // two-way: received, not yet taken by a callback
    if (delivery != nullptr)
        held.swap(early_);
    std::size_t at = 0;
    std::uint8_t buffer[4096];
    std::vector<std::uint8_t> input;  // what the link leaves of the bytes read: the printer's input
    bool ticking = link_ && link_->Tick(socket_.Get());
    for (;;) {
        if (delivery != nullptr) {
            if (!delivery->Deliver(held.data(), held.size(), at))
                return;  // the port is closing
            if (at == held.size()) {
                held.clear();
            } else if (at != 0) {
                held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(at));
            }
            at = 0;
        }
        if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0)
            return;
        // The socket is read whatever the callback does, so that its end is seen at once;
        // what does not fit beside the bytes that wait is dropped, counted.
        int n = recv(socket_.Get(), reinterpret_cast<char*>(buffer), static_cast<int>(sizeof(buffer)), 0);
        if (n > 0) {
            const std::uint8_t* bytes = buffer;
            if (link_) {
                input.clear();
                link_->Received(socket_.Get(), buffer, static_cast<std::size_t>(n), input);
                bytes = input.data();
                n = static_cast<int>(input.size());
            }
            if (delivery != nullptr) {
                const std::size_t kept = std::min(static_cast<std::size_t>(n), kHeldInputBytes - held.size());
                held.insert(held.end(), bytes, bytes + kept);
                if (kept < static_cast<std::size_t>(n))
                    dropped_.fetch_add(static_cast<std::size_t>(n) - kept, std::memory_order_relaxed);
            }
            continue;
        }
        if (n == 0) {
            // An end that keep-alive gave up on also reads as 0 bytes; the socket's own error
            // then tells the time-out apart from a printer that closed the connection.
            int pending = 0;
            int size = sizeof pending;
            const bool timedOut = getsockopt(socket_.Get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending),
                                             &size) == 0 &&
                                  pending == static_cast<int>(wsa::kTimedOut);
            watcher.ConnectionLost(*this, timedOut ? wsa::kTimedOut : wsa::kDisconnected);
            return;
        }
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            watcher.ConnectionLost(*this, static_cast<DWORD>(error));
            return;
        }
        HANDLE handles[3];
        DWORD count = 0;
        handles[count++] = stop_.Get();
        handles[count++] = readable_.Get();
        if (delivery != nullptr && !held.empty())
            handles[count++] = delivery->Ready();  // bytes wait for a callback
        const DWORD signalled = WaitForMultipleObjects(count, handles, FALSE, ticking ? kTickMs : INFINITE);
        if (signalled == WAIT_OBJECT_0 || signalled == WAIT_FAILED)
            return;
        if (link_) {
            ticking = link_->Tick(socket_.Get());
            if (ticking)
                watcher.ConnectionTick(*this);
        }
        if (signalled == WAIT_OBJECT_0 + 1) {
            WSANETWORKEVENTS events;
            WSAEnumNetworkEvents(socket_.Get(), readable_.Get(), &events);
        }
    }
}

}  // namespace netport::win32
