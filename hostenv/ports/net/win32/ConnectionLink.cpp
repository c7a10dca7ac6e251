// The Telnet layer and the status requests of a network port's connection.  Windows code only.
#include "hostenv/ports/net/win32/ConnectionLink.h"

#include <algorithm>

namespace netport::win32 {

using portdriver::win32::HeldSection;

namespace {

// Sends as much as the non-blocking socket takes now; answers the bytes sent, or -1 when the
// socket failed (the reader then finds the connection lost).
int SendNow(SOCKET socket, const std::uint8_t* bytes, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length) {
        const int n = send(socket, reinterpret_cast<const char*>(bytes + sent), static_cast<int>(length - sent), 0);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (WSAGetLastError() == WSAEWOULDBLOCK)
            break;
        return -1;
    }
    return static_cast<int>(sent);
}

// Sends all of bytes before deadline (GetTickCount), waiting for room.
bool SendAllBefore(SOCKET socket, const std::vector<std::uint8_t>& bytes, DWORD start, DWORD timeoutMs)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const int n = SendNow(socket, bytes.data() + sent, bytes.size() - sent);
        if (n < 0)
            return false;
        sent += static_cast<std::size_t>(n);
        if (sent == bytes.size())
            break;
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs)
            return false;
        fd_set writable;
        FD_ZERO(&writable);
        FD_SET(socket, &writable);
        timeval wait{static_cast<long>((timeoutMs - spent) / 1000), static_cast<long>(((timeoutMs - spent) % 1000) * 1000)};
        select(0, nullptr, &writable, nullptr, &wait);
    }
    return true;
}

}  // namespace

ConnectionLink::ConnectionLink(LineProtocol protocol, StatusRequests status, bool checkDsr, bool checkCts) noexcept
    : protocol_(protocol), status_(status), checkDsr_(checkDsr), checkCts_(checkCts)
{
}

NegotiationResult ConnectionLink::Negotiate(SOCKET socket, std::uint32_t lineSpeed, DWORD timeoutMs,
                                            std::vector<std::uint8_t>& input, DWORD& error,
                                            std::uint32_t& answeredBaud)
{
    const DWORD start = GetTickCount();
    error = 0;
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> replies;
    bool settingsSent = false;
    {
        HeldSection hold(lock_);
        client_.Begin(out);
    }
    for (;;) {
        if (!out.empty() && !SendAllBefore(socket, out, start, timeoutMs)) {
            error = static_cast<DWORD>(WSAGetLastError());
            return error == WSAEWOULDBLOCK || error == 0 ? NegotiationResult::NoAnswer : NegotiationResult::Lost;
        }
        out.clear();
        {
            HeldSection hold(lock_);
            const ComPortState& state = client_.State();
            if (state.ComPort == ComPortState::Option::Refused)
                return NegotiationResult::Refused;
            if (state.ComPort == ComPortState::Option::Agreed && !settingsSent) {
                ComPortClient::AppendSettings(lineSpeed, FlowControlFor(checkDsr_, checkCts_), out);
                settingsSent = true;
                continue;
            }
            if (settingsSent && state.BaudAnswered) {
                answeredBaud = state.BaudRate;
                return lineSpeed == 0 || state.BaudRate == lineSpeed ? NegotiationResult::Done
                                                                     : NegotiationResult::SettingsRefused;
            }
        }
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs)
            return NegotiationResult::NoAnswer;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        timeval wait{static_cast<long>((timeoutMs - spent) / 1000), static_cast<long>(((timeoutMs - spent) % 1000) * 1000)};
        if (select(0, &readable, nullptr, nullptr, &wait) <= 0)
            continue;
        std::uint8_t buffer[1024];
        const int n = recv(socket, reinterpret_cast<char*>(buffer), static_cast<int>(sizeof(buffer)), 0);
        if (n == 0) {
            error = wsa::kDisconnected;
            return NegotiationResult::Lost;
        }
        if (n < 0) {
            const int failure = WSAGetLastError();
            if (failure == WSAEWOULDBLOCK)
                continue;
            error = static_cast<DWORD>(failure);
            return NegotiationResult::Lost;
        }
        std::vector<std::uint8_t> data;
        {
            HeldSection hold(lock_);
            client_.Feed(buffer, static_cast<std::size_t>(n), data, replies);
            if (AsksStatus())
                answers_.Feed(data.data(), data.size(), input);
            else
                input.insert(input.end(), data.begin(), data.end());
        }
        out.insert(out.end(), replies.begin(), replies.end());
        replies.clear();
    }
}

void ConnectionLink::NoteChange(std::uint32_t lineChanges, std::uint32_t statusChanges)
{
    if (lineChanges != client_.State().Changes || statusChanges != answers_.Changes())
        changed_.Set();
    if (statusChanges != answers_.Changes())
        answered_.Set();
}

void ConnectionLink::Received(SOCKET socket, const std::uint8_t* bytes, std::size_t length,
                              std::vector<std::uint8_t>& input)
{
    std::vector<std::uint8_t> replies;
    {
        HeldSection hold(lock_);
        const std::uint32_t lineChanges = client_.State().Changes;
        const std::uint32_t statusChanges = answers_.Changes();
        if (Framed()) {
            std::vector<std::uint8_t> data;
            client_.Feed(bytes, length, data, replies);
            if (AsksStatus())
                answers_.Feed(data.data(), data.size(), input);
            else
                input.insert(input.end(), data.begin(), data.end());
        } else if (AsksStatus()) {
            answers_.Feed(bytes, length, input);
        } else {
            input.insert(input.end(), bytes, bytes + length);
        }
        NoteChange(lineChanges, statusChanges);
    }
    if (!replies.empty())
        SendControl(socket, replies);
}

bool ConnectionLink::Tick(SOCKET socket)
{
    {
        HeldSection hold(lock_);
        const std::uint32_t statusChanges = answers_.Changes();
        answers_.Expire(GetTickCount());
        NoteChange(client_.State().Changes, statusChanges);
    }
    SendOwedIfFree(socket);
    return AsksStatus() || owing_.load();
}

void ConnectionLink::SendOwedIfFree(SOCKET socket)
{
    if (!owing_.load() || !sendLock_.TryEnter())
        return;
    {
        HeldSection hold(lock_);
        SendOwedLocked(socket);
    }
    sendLock_.Leave();
}

void ConnectionLink::SetChecks(SOCKET socket, bool checkDsr, bool checkCts)
{
    std::vector<std::uint8_t> command;
    {
        HeldSection hold(lock_);
        checkDsr_ = checkDsr;
        checkCts_ = checkCts;
        changed_.Set();
        if (!Framed() || client_.State().ComPort != ComPortState::Option::Agreed)
            return;
        ComPortClient::AppendCommand(comport::kSetControl, FlowControlFor(checkDsr, checkCts), command);
    }
    SendControl(socket, command);
}

void ConnectionLink::Purge(SOCKET socket)
{
    if (!Framed())
        return;
    std::vector<std::uint8_t> command;
    ComPortClient::AppendCommand(comport::kPurgeData, comport::kPurgeTransmit, command);
    SendControl(socket, command);
}

bool ConnectionLink::HoldsOutput()
{
    HeldSection hold(lock_);
    if (Framed() && ComPortHoldsOutput(client_.State(), checkDsr_, checkCts_))
        return true;
    return AsksStatus() && !dataSinceAsked_ && StatusHoldsOutput(answers_.Status());
}

LinkSnapshot ConnectionLink::Snapshot()
{
    HeldSection hold(lock_);
    LinkSnapshot snapshot;
    snapshot.Line = client_.State();
    snapshot.Printer = answers_.Status();
    snapshot.StatusAsked = answers_.EverAsked();
    return snapshot;
}

bool ConnectionLink::AskStatusIfOlder(SOCKET socket, DWORD ageMs)
{
    if (!AsksStatus())
        return false;
    HeldSection sending(sendLock_);
    HeldSection hold(lock_);
    const DWORD now = GetTickCount();
    if (answers_.EverAsked() && now - answers_.LastAskedMs() < ageMs)
        return false;
    SendOwedLocked(socket);
    if (!owed_.empty())
        return false;  // the socket is full: no request now
    std::vector<std::uint8_t> request;
    AppendStatusRequest(request);
    const int sent = SendNow(socket, request.data(), request.size());
    if (sent < 0)
        return false;
    owed_.assign(request.begin() + sent, request.end());
    owing_.store(!owed_.empty());
    answers_.Asked(now);
    dataSinceAsked_ = false;
    return true;
}

bool ConnectionLink::AskStatusWhileHeld(SOCKET socket, DWORD ageMs)
{
    {
        HeldSection hold(lock_);
        if (dataSinceAsked_)
            return false;
    }
    return AskStatusIfOlder(socket, ageMs);
}

void ConnectionLink::AwaitStatus(DWORD timeoutMs, bool firstContact)
{
    const DWORD start = GetTickCount();
    for (;;) {
        {
            HeldSection hold(lock_);
            answers_.Expire(GetTickCount());
            if ((!answers_.EverAnswered() && !firstContact) || !answers_.Waiting() ||
                (GetTickCount() - answers_.LastAskedMs()) >= kStatusReplyTimeoutMs)
                return;
        }
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs)
            return;
        WaitForSingleObject(answered_.Get(), std::min<DWORD>(timeoutMs - spent, 50));
    }
}

std::size_t ConnectionLink::PrepareData(const std::uint8_t* data, DWORD length, std::vector<std::uint8_t>& wire)
{
    HeldSection hold(lock_);
    wire.assign(owed_.begin(), owed_.end());
    const std::size_t owedLength = wire.size();
    if (Framed())
        AppendTelnetData(data, length, wire);
    else
        wire.insert(wire.end(), data, data + length);
    return owedLength;
}

DWORD ConnectionLink::DataTaken(const std::uint8_t* data, DWORD length, const std::vector<std::uint8_t>& wire,
                                std::size_t owedLength, DWORD sent)
{
    HeldSection hold(lock_);
    if (sent < owedLength) {
        owed_.assign(wire.begin() + static_cast<std::ptrdiff_t>(sent), wire.begin() + static_cast<std::ptrdiff_t>(owedLength));
        owing_.store(true);
        return 0;
    }
    owed_.clear();
    bool owesSecondHalf = false;
    const std::size_t taken = Framed() ? DataTakenBySent(data, length, sent - owedLength, owesSecondHalf)
                                       : std::min<std::size_t>(length, sent - owedLength);
    if (owesSecondHalf)
        owed_.push_back(telnet::kIac);
    owing_.store(!owed_.empty());
    if (taken != 0)
        dataSinceAsked_ = true;
    return static_cast<DWORD>(taken);
}

void ConnectionLink::FlushOwed(SOCKET socket)
{
    HeldSection hold(lock_);
    SendOwedLocked(socket);
}

void ConnectionLink::SendControl(SOCKET socket, const std::vector<std::uint8_t>& bytes)
{
    {
        HeldSection hold(lock_);
        owed_.insert(owed_.end(), bytes.begin(), bytes.end());
        owing_.store(true);
    }
    // A writer under way sends them after its own bytes (FlushOwed), or the reader's next tick.
    if (!sendLock_.TryEnter())
        return;
    {
        HeldSection hold(lock_);
        SendOwedLocked(socket);
    }
    sendLock_.Leave();
}

void ConnectionLink::SendOwedLocked(SOCKET socket)
{
    if (owed_.empty())
        return;
    const int sent = SendNow(socket, owed_.data(), owed_.size());
    if (sent > 0)
        owed_.erase(owed_.begin(), owed_.begin() + sent);
    owing_.store(!owed_.empty());
}

}  // namespace netport::win32
