// One open network port: its printer's address, its connection of the moment, the output
// channel and the input callback.  Windows code only.
#pragma once

#include <winsock2.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "hostenv/ports/common/win32/DriverPort.h"
#include "hostenv/ports/common/win32/InputDelivery.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/common/win32/OutputChannel.h"
#include "hostenv/ports/net/core/PortFile.h"
#include "hostenv/ports/net/core/PortView.h"
#include "hostenv/ports/net/win32/Connection.h"
#include "hostenv/ports/net/win32/ConnectionOutput.h"
#include "hostenv/ports/net/win32/Winsock.h"

namespace netport::win32 {

using portdriver::InputCallbackFn;
using portdriver::win32::PrintOutcome;
using portdriver::win32::QueueOutcome;
using portdriver::win32::StopOutcome;

class Port final : public portdriver::win32::DriverPort,
                   public Connection::Watcher,
                   public std::enable_shared_from_this<Port> {
public:
    // Connects within the entry's connect time-out and starts the port's threads.  Answers 0
    // with the port in `port`, or an open result of core/Results.h with the notice to report
    // in `failure`.
    // lineSpeed: what the driver passed, set on the server's line with protocol = rfc2217.
    static std::int32_t Open(std::uint8_t index, const PortEntry& entry, bool twoWay, std::uint32_t lineSpeed,
                             std::shared_ptr<Port>& port, std::string& failure);

    Port(std::uint8_t index, const PortEntry& entry, bool twoWay, std::uint32_t lineSpeed);

    std::uint8_t Index() const noexcept override { return index_; }
    // "net port 0 (192.168.1.50:9100)"
    std::string Label() const override { return label_; }
    std::string Describe() override;
    bool ReadyForOutput() override;
    // Queues the bytes.  When the connection was lost and a Print has been told, connects
    // again first (within the connect time-out): all of this Print goes on the new connection,
    // or none of it (Refused: why not, "connection refused (system error 10061)").  One Print
    // at a time.
    PrintOutcome Write(const std::uint8_t* data, std::size_t length) override;
    void SetInputCallback(InputCallbackFn code, void* userData) override { delivery_.SetCallback(code, userData); }
    // What output waits for (with rfc2217 also the server's flow control, SET-CONTROL).
    void SetCheckDsr(bool on) override;
    void SetCheckCts(bool on) override;

    // No input callback from here on; pending output is given the time it takes while it
    // moves; then the writer stops and the connection closes.  At process exit
    // (DriverPort::SendAtExit) the connection is left for the system to close, which sends
    // what it has taken.
    StopOutcome Close() override;
    std::uint32_t StallLimitMs() const noexcept override { return entry_.WriteTimeoutMs; }

    // "net port 0 (...): connection lost (...), 57 bytes not sent; the next print connects
    // again", or "net port 0 (...): cannot connect again: ..." for a Print refused
    std::string WriteFailedText(const PrintOutcome& outcome) const override;
    // The connection lost with bytes that no Print was told of; empty when it dropped none.
    std::string UnreportedFailureText(const StopOutcome& outcome) const override;

private:
    void ConnectionLost(const Connection& connection, DWORD error) override;
    // dle-eot: the status is asked while the port is idle (no print under way, nothing pending).
    void ConnectionTick(Connection& connection) override;
    std::shared_ptr<Connection> CurrentConnection();
    void ApplyChecks();
    // The protocol's and the printer status's part of the port's view.
    void FillLinkView(PortView& view);
    // Connects and makes the new connection the port's, its reader started; false with the
    // failure's words (and the open result) when it cannot.  fromCallback: called from the host's
    // input callback, whose reader holds back the new connection's input, so the printer's first
    // status answers are not waited for.
    bool Connect(std::string& words, std::int32_t& openResult, bool fromCallback = false);
    std::shared_ptr<Connection> TakeConnection();

    WinsockSession winsock_;  // first: everything below closes while Winsock is in use
    std::uint8_t index_;
    PortEntry entry_;
    bool twoWay_;
    std::uint32_t lineSpeed_;
    std::string label_;
    portdriver::win32::CriticalSection checksLock_;  // guards the checks
    bool checkDsr_ = false;
    bool checkCts_ = false;
    portdriver::win32::CriticalSection printLock_;       // one Print at a time
    portdriver::win32::CriticalSection connectionLock_;  // guards connection_
    std::shared_ptr<Connection> connection_;
    portdriver::win32::InputDelivery delivery_;
    ConnectionOutput device_;
    portdriver::win32::OutputChannel output_;
};

}  // namespace netport::win32
