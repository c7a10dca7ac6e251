// One open network port.  Windows code only.
#include "hostenv/ports/net/win32/Port.h"

#include <algorithm>
#include <new>
#include <vector>

#include "hostenv/ports/net/core/PortView.h"
#include "hostenv/ports/net/core/PrinterStatus.h"
#include "hostenv/ports/net/core/Results.h"
#include "hostenv/ports/net/core/WriteTiming.h"
#include "hostenv/ports/net/win32/Connector.h"
#include "hostenv/ports/net/win32/TestHooks.h"

namespace netport::win32 {

using portdriver::win32::HeldSection;

Port::Port(std::uint8_t index, const PortEntry& entry, bool twoWay, std::uint32_t lineSpeed)
    : DriverPort(output_),
      index_(index),
      entry_(entry),
      twoWay_(twoWay),
      lineSpeed_(lineSpeed),
      label_(PortLabel(index, entry.Target)),
      device_(entry.WriteTimeoutMs),
      output_(device_, WriteTimingFor(entry))
{
}

std::int32_t Port::Open(std::uint8_t index, const PortEntry& entry, bool twoWay, std::uint32_t lineSpeed,
                        std::shared_ptr<Port>& port, std::string& failure)
{
    std::shared_ptr<Port> opened;
    try {
        opened = std::make_shared<Port>(index, entry, twoWay, lineSpeed);
    } catch (const std::bad_alloc&) {
        return portdriver::kOpenNoResources;
    }
    if (!opened->winsock_.Valid() || !opened->delivery_.Valid() || !opened->output_.Valid()) {
        failure = OpenFailedText(opened->label_, "no resources (Winsock or events could not be had)");
        return portdriver::kOpenNoResources;
    }
    opened->delivery_.SetLabel(opened->label_.c_str());
    std::string words;
    std::int32_t result = 0;
    if (!opened->Connect(words, result)) {
        failure = OpenFailedText(opened->label_, words);
        return result;
    }
    if (!opened->output_.Start(opened)) {
        opened->Close();
        failure = OpenFailedText(opened->label_, "no resources (no thread for the output)");
        return portdriver::kOpenNoResources;
    }
    port = std::move(opened);
    return 0;
}

bool Port::Connect(std::string& words, std::int32_t& openResult, bool fromCallback)
{
    const DWORD start = GetTickCount();
    ConnectOutcome made = netport::win32::Connect(entry_.Target, entry_.ConnectTimeoutMs);
    if (made.Failure != ConnectFailure::None) {
        words = ConnectFailureWords(made.Failure, made.Error, entry_.ConnectTimeoutMs);
        openResult = OpenResultOf(made.Failure);
        return false;
    }
    std::unique_ptr<ConnectionLink> link;
    std::vector<std::uint8_t> early;
    if (entry_.Protocol != LineProtocol::Raw || entry_.Status != StatusRequests::None) {
        bool checkDsr = false;
        bool checkCts = false;
        {
            HeldSection hold(checksLock_);
            checkDsr = checkDsr_;
            checkCts = checkCts_;
        }
        try {
            link = std::make_unique<ConnectionLink>(entry_.Protocol, entry_.Status, checkDsr, checkCts);
        } catch (const std::bad_alloc&) {
        }
        if (!link || !link->Valid()) {
            words = "no resources (no memory or events for the connection)";
            openResult = portdriver::kOpenNoResources;
            return false;
        }
        if (link->Framed()) {
            DWORD error = 0;
            std::uint32_t answered = 0;
            // The negotiation has what the connection left of the connect time-out.
            const DWORD spent = std::min<DWORD>(GetTickCount() - start, entry_.ConnectTimeoutMs);
            const NegotiationResult negotiated = link->Negotiate(made.Socket.Get(), lineSpeed_,
                                                                 entry_.ConnectTimeoutMs - spent, early, error, answered);
            if (negotiated != NegotiationResult::Done) {
                const OptionFailure failure = negotiated == NegotiationResult::Refused ? OptionFailure::Refused
                                              : negotiated == NegotiationResult::SettingsRefused
                                                  ? OptionFailure::SettingsRefused
                                              : negotiated == NegotiationResult::NoAnswer ? OptionFailure::NoAnswer
                                                                                          : OptionFailure::Lost;
                words = OptionFailureWords(failure, index_, lineSpeed_, answered, entry_.ConnectTimeoutMs, error);
                openResult = OpenResultOf(failure);
                return false;
            }
        }
    }
    std::shared_ptr<Connection> connection;
    try {
        connection = std::make_shared<Connection>(std::move(made.Socket), made.Peer, std::move(link));
        connection->HoldInput(std::move(early));
    } catch (const std::bad_alloc&) {
    }
    if (!connection || !connection->Valid()) {
        words = "no resources (no memory or events for the connection)";
        openResult = portdriver::kOpenNoResources;
        return false;
    }
    {
        HeldSection hold(connectionLock_);
        connection_ = connection;
    }
    device_.Use(connection);
    output_.Recover();
    if (!connection->Start(connection, shared_from_this(), twoWay_ ? &delivery_ : nullptr, *this)) {
        TakeConnection();
        device_.Use(nullptr);
        output_.Fail(ERROR_NOT_ENOUGH_MEMORY);
        words = "no resources (no thread for the input)";
        openResult = portdriver::kOpenNoResources;
        return false;
    }
    // dle-eot: the printer is asked at once and its first answers waited for (up to the reply
    // time-out), so that a status read right after the open (slipctl status, a host's first
    // GetStatus) tells a printer out of paper, and not "status unknown".
    if (ConnectionLink* asking = connection->Link(); asking != nullptr && asking->AsksStatus() &&
                                                     asking->AskStatusIfOlder(connection->Socket(), 0) && !fromCallback)
        asking->AwaitStatus(kStatusReplyTimeoutMs, true);
    return true;
}

std::shared_ptr<Connection> Port::TakeConnection()
{
    HeldSection hold(connectionLock_);
    return std::move(connection_);
}

PrintOutcome Port::Write(const std::uint8_t* data, std::size_t length)
{
    PrintOutcome outcome;
    HeldSection printing(printLock_);
    if (output_.FailureReported()) {
        // The host was told that the connection is lost: this Print connects again.  The old
        // connection's reader has ended or ends by itself; it is not waited for here, under the
        // print lock, since a host's input callback under way on it may be printing too.
        bool fromCallback = false;
        if (const std::shared_ptr<Connection> old = TakeConnection()) {
            fromCallback = old->OnReader();
            old->StopSoon();
        }
        device_.Use(nullptr);
        std::int32_t openResult = 0;
        if (!Connect(outcome.Refused, openResult, fromCallback)) {
            outcome.Queue.What = QueueOutcome::Kind::Failed;
            outcome.Queue.SystemError = WSAENOTCONN;
            outcome.Queue.NotSent = length;
            return outcome;
        }
    }
    // dle-eot: a print after an idle spell first asks the printer, so that it waits when the
    // printer cannot print; between two prints only, never inside one.
    if (entry_.Status == StatusRequests::DleEot) {
        if (const std::shared_ptr<Connection> connection = CurrentConnection()) {
            ConnectionLink* link = connection->Link();
            // From the input callback the answers could not be read before it returns: asked,
            // not waited for.
            if (link != nullptr && output_.Pending() == 0 && link->AskStatusIfOlder(connection->Socket(), kStatusFreshMs) &&
                !connection->OnReader())
                link->AwaitStatus(kStatusReplyTimeoutMs);
        }
    }
    outcome.Queue = output_.Queue(data, length);
    return outcome;
}

std::shared_ptr<Connection> Port::CurrentConnection()
{
    HeldSection hold(connectionLock_);
    return connection_;
}

void Port::ConnectionTick(Connection& connection)
{
    ConnectionLink* link = connection.Link();
    if (link == nullptr || !link->AsksStatus() || !printLock_.TryEnter())
        return;  // a print under way asks itself
    if (output_.Pending() == 0)
        link->AskStatusIfOlder(connection.Socket(), kStatusIdleIntervalMs);
    printLock_.Leave();
}

void Port::SetCheckDsr(bool on)
{
    {
        HeldSection hold(checksLock_);
        checkDsr_ = on;
    }
    ApplyChecks();
}

void Port::SetCheckCts(bool on)
{
    {
        HeldSection hold(checksLock_);
        checkCts_ = on;
    }
    ApplyChecks();
}

void Port::ApplyChecks()
{
    bool checkDsr = false;
    bool checkCts = false;
    {
        HeldSection hold(checksLock_);
        checkDsr = checkDsr_;
        checkCts = checkCts_;
    }
    if (const std::shared_ptr<Connection> connection = CurrentConnection())
        if (ConnectionLink* link = connection->Link())
            link->SetChecks(connection->Socket(), checkDsr, checkCts);
}

std::string Port::WriteFailedText(const PrintOutcome& outcome) const
{
    if (!outcome.Refused.empty())
        return ReconnectFailedText(label_, outcome.Refused, outcome.Queue.NotSent);
    return ConnectionLostText(label_, outcome.Queue.SystemError, outcome.Queue.NotSent + outcome.Queue.Lost, true);
}

std::string Port::UnreportedFailureText(const StopOutcome& outcome) const
{
    return outcome.Lost != 0 ? ConnectionLostText(label_, outcome.SystemError, outcome.Lost, false) : std::string();
}

void Port::ConnectionLost(const Connection& connection, DWORD error)
{
    // The output fails under the lock that tells which connection is the port's: a notice of
    // a connection that a Print is replacing fails either the old one (before the new one
    // recovers the output) or nothing, never the new connection.
    HeldSection hold(connectionLock_);
    if (connection_.get() != &connection)
        return;  // a connection the port no longer uses
#ifdef NETPORT_TEST_HOOKS
    testhooks::DelayBy("NETPORT_TEST_LOST_NOTICE_DELAY_MS");  // a notice that comes late
#endif
    output_.Fail(error);
}

bool Port::ReadyForOutput()
{
    const portdriver::win32::OutputState state = output_.State();
    if (state.Failed || state.TimedOut)
        return false;
    PortView view;
    FillLinkView(view);
    return IsReadyForOutput(view);
}

void Port::FillLinkView(PortView& view)
{
    view.Protocol = entry_.Protocol;
    view.Status = entry_.Status;
    view.LineSpeed = lineSpeed_;
    if (entry_.Protocol == LineProtocol::Raw && entry_.Status == StatusRequests::None)
        return;  // a raw port's readiness and handle string are its output's alone
    {
        HeldSection hold(checksLock_);
        view.CheckDsr = checkDsr_;
        view.CheckCts = checkCts_;
    }
    if (const std::shared_ptr<Connection> connection = CurrentConnection()) {
        if (ConnectionLink* link = connection->Link()) {
            const LinkSnapshot snapshot = link->Snapshot();
            view.Line = snapshot.Line;
            view.Printer = snapshot.Printer;
            view.StatusAsked = snapshot.StatusAsked;
        }
    }
}

std::string Port::Describe()
{
    PortView view;
    view.Target = entry_.Target;
    view.TwoWay = twoWay_;
    view.WriteTimeoutMs = entry_.WriteTimeoutMs;
    {
        HeldSection hold(connectionLock_);
        if (connection_) {
            view.Peer = connection_->Peer();
            view.DroppedInput = connection_->DroppedInput();
        }
    }
    FillLinkView(view);
    const portdriver::win32::OutputState state = output_.State();
    view.Failed = state.Failed;
    view.Failure = state.Failure;
    view.TimedOut = state.TimedOut;
    return DescribePort(view);
}

StopOutcome Port::Close()
{
    delivery_.BeginClose();
    output_.Drain();
    const StopOutcome outcome = output_.Stop();
    std::shared_ptr<Connection> connection;
    {
        // A Print that is connecting again finishes first (its bytes are then refused).
        HeldSection printing(printLock_);
        connection = TakeConnection();
    }
    device_.Use(nullptr);
    if (connection)
        connection->Stop();
    return outcome;
}

}  // namespace netport::win32
