// One open network port: its printer's address, its connection of the moment, the output
// channel and the input callback.  Windows code only.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hostenv/ports/common/win32/InputDelivery.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/common/win32/OutputChannel.h"
#include "hostenv/ports/net/core/PortFile.h"
#include "hostenv/ports/net/win32/Connection.h"
#include "hostenv/ports/net/win32/ConnectionOutput.h"
#include "hostenv/ports/net/win32/Winsock.h"

namespace netport::win32 {

using portdriver::InputCallbackFn;
using portdriver::win32::QueueOutcome;
using portdriver::win32::StopOutcome;

// What became of one Print.
struct PrintOutcome {
    QueueOutcome Queue;
    bool ReconnectFailed = false;  // the connection was lost and could not be made again
    std::string ReconnectWords;    // ReconnectFailed: why, "connection refused (system error 10061)"
};

class Port final : public Connection::Watcher, public std::enable_shared_from_this<Port> {
public:
    // Connects within the entry's connect time-out and starts the port's threads.  Answers 0
    // with the port in `port`, or an open result of core/Results.h with the notice to report
    // in `failure`.
    static std::int32_t Open(std::uint8_t index, const PortEntry& entry, bool twoWay, std::shared_ptr<Port>& port,
                             std::string& failure);

    Port(std::uint8_t index, const PortEntry& entry, bool twoWay);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    // "net port 0 (192.168.1.50:9100)"
    const std::string& Label() const noexcept { return label_; }

    // Queues the bytes.  When the connection was lost and a Print has been told, connects
    // again first (within the connect time-out): all of this Print goes on the new connection,
    // or none of it.  One Print at a time.
    PrintOutcome Write(const std::uint8_t* data, std::size_t length);
    std::size_t Pending() { return output_.Pending(); }
    bool TimedOut() { return output_.TimedOut(); }
    void ClearOutput() { output_.Clear(); }
    void RestartOutput() { output_.Restart(); }
    bool ReadyForOutput();
    void SetInputCallback(InputCallbackFn code, void* userData) { delivery_.SetCallback(code, userData); }
    std::string Describe();

    // No input callback from here on; pending output is given the time it takes while it
    // moves; then the writer stops and the connection closes.  Answers what output was left
    // undone (for the caller to report once the port is gone).
    StopOutcome Close();
    // At process exit (from the DLL's detach): what the queue holds goes to the connection as
    // Close would drain it (OutputChannel::SendAtExit); the connection is left for the system to
    // close, which sends what it has taken.
    portdriver::win32::ExitOutcome SendAtExit() noexcept { return output_.SendAtExit(); }
    // The port index it was opened for.
    std::uint8_t Index() const noexcept { return index_; }
    // How long output may stand still before a close gives it up.
    std::uint32_t StallLimitMs() const noexcept { return entry_.WriteTimeoutMs; }

private:
    void ConnectionLost(const Connection& connection, DWORD error) override;
    // Connects and makes the new connection the port's, its reader started; false with the
    // failure's words (and the open result) when it cannot.
    bool Connect(std::string& words, std::int32_t& openResult);
    std::shared_ptr<Connection> TakeConnection();

    WinsockSession winsock_;  // first: everything below closes while Winsock is in use
    std::uint8_t index_;
    PortEntry entry_;
    bool twoWay_;
    std::string label_;
    portdriver::win32::CriticalSection printLock_;       // one Print at a time
    portdriver::win32::CriticalSection connectionLock_;  // guards connection_
    std::shared_ptr<Connection> connection_;
    portdriver::win32::InputDelivery delivery_;
    ConnectionOutput device_;
    portdriver::win32::OutputChannel output_;
};

}  // namespace netport::win32
