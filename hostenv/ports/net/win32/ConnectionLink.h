// The layer between a network port's bytes and its socket: the Telnet framing and the Com Port
// Control option (protocol = rfc2217) and the printer's status requests (status = dle-eot).
// The decisions are core/ComPortOption and core/PrinterStatus; this holds their state under a
// lock, sends what they ask on the socket, and tells waiters of changes.  Windows code only.
#pragma once

#include <winsock2.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/Win32Objects.h"
#include "hostenv/ports/net/core/ComPortOption.h"
#include "hostenv/ports/net/core/PortFile.h"
#include "hostenv/ports/net/core/PrinterStatus.h"
#include "hostenv/ports/net/core/Results.h"

namespace netport::win32 {

// What the link says of the line and the printer, at one moment.
struct LinkSnapshot {
    ComPortState Line;
    PrinterStatus Printer;
    bool StatusAsked = false;  // a status request has gone out on this connection
};

// How the negotiation at the open ended.
enum class NegotiationResult { Done, Refused, SettingsRefused, NoAnswer, Lost };

class ConnectionLink {
public:
    ConnectionLink(LineProtocol protocol, StatusRequests status, bool checkDsr, bool checkCts) noexcept;
    ConnectionLink(const ConnectionLink&) = delete;
    ConnectionLink& operator=(const ConnectionLink&) = delete;

    bool Valid() const noexcept { return changed_.Valid() && answered_.Valid(); }
    bool Framed() const noexcept { return protocol_ == LineProtocol::Rfc2217; }
    bool AsksStatus() const noexcept { return status_ == StatusRequests::DleEot; }

    // On the connected socket, before its reader starts: the option, the line settings (8N1 at
    // lineSpeed; 0 asks for none) and the modem-state mask, until the server has answered the
    // line speed or timeoutMs have passed.  Input that came meanwhile goes to input.  error:
    // the system's error of a lost connection; answeredBaud: the server's line speed.
    NegotiationResult Negotiate(SOCKET socket, std::uint32_t lineSpeed, DWORD timeoutMs,
                                std::vector<std::uint8_t>& input, DWORD& error, std::uint32_t& answeredBaud);

    // The reader's bytes: input bytes go to input; the rest is the option's or the status
    // answers, and what they ask in return is sent.
    void Received(SOCKET socket, const std::uint8_t* bytes, std::size_t length, std::vector<std::uint8_t>& input);
    // The reader's tick: answers awaited too long are given up, controls that could not go are
    // sent.  True while the link wants further ticks.
    bool Tick(SOCKET socket);
    // The flow control of the port driver's checks; framed: SET-CONTROL to the server.
    void SetChecks(SOCKET socket, bool checkDsr, bool checkCts);
    // Framed: PURGE-DATA of the server's buffer towards the printer.
    void Purge(SOCKET socket);

    // Whether output waits now: framed, the server suspended it or a checked line is off;
    // dle-eot, the printer's status says it cannot print and no byte went since it was asked
    // (a status that comes in the middle of a print holds the next one).
    bool HoldsOutput();
    // Set on every change of the line or the status (auto-reset: the writer waits on it).
    HANDLE Changed() const noexcept { return changed_.Get(); }
    LinkSnapshot Snapshot();

    // Status requests.  Asks DLE EOT 1 to 4 when the last request is older than ageMs; the
    // caller vouches that no print is partly sent (the output is idle, or nothing went since the
    // last request).  True when asked.
    bool AskStatusIfOlder(SOCKET socket, DWORD ageMs);
    // Asks when nothing went since the last request (the writer held by the printer's status).
    bool AskStatusWhileHeld(SOCKET socket, DWORD ageMs);
    // Waits up to timeoutMs for the answers of the request under way (or their expiry), where
    // the printer has answered on this connection before (one that never did is not waited for),
    // or, with firstContact, on a connection just made, whose first answers nothing knows yet.
    void AwaitStatus(DWORD timeoutMs, bool firstContact = false);

    // The writer's data.  Under SendLock(): wire gets what is owed first (the second half of a
    // doubled 0xFF, controls that waited), then the data in Telnet form; answers the length of
    // what was owed.
    portdriver::win32::CriticalSection& SendLock() noexcept { return sendLock_; }
    // The lock of the link's state, for the send at process exit, which takes it only when no
    // ended thread holds it (TryEnter; the section lets its holder enter again).
    portdriver::win32::CriticalSection& StateLock() noexcept { return lock_; }
    std::size_t PrepareData(const std::uint8_t* data, DWORD length, std::vector<std::uint8_t>& wire);
    // Under SendLock(): of wire (prepared for data, owed bytes first), sent bytes went; answers
    // how many data bytes are taken, and keeps what is owed.
    DWORD DataTaken(const std::uint8_t* data, DWORD length, const std::vector<std::uint8_t>& wire,
                    std::size_t owedLength, DWORD sent);
    // Under SendLock(), after the writer's sends: controls that came meanwhile go now.
    void FlushOwed(SOCKET socket);
    bool Owing() const noexcept { return owing_.load(); }
    // Without SendLock(): what is owed goes now unless a write is under way (whose FlushOwed
    // sends it).  The writer calls it after letting SendLock() go, so that a control queued
    // while it held the lock never waits for the next write.
    void SendOwedIfFree(SOCKET socket);

private:
    // Queues bytes to go before any later data and sends them if no write is under way.
    void SendControl(SOCKET socket, const std::vector<std::uint8_t>& bytes);
    // Under sendLock_ and lock_: sends owed_ as far as the socket takes it.
    void SendOwedLocked(SOCKET socket);
    void NoteChange(std::uint32_t lineChanges, std::uint32_t statusChanges);

    LineProtocol protocol_;
    StatusRequests status_;
    portdriver::win32::CriticalSection sendLock_;  // one sender on the socket at a time
    portdriver::win32::CriticalSection lock_;      // guards everything below
    ComPortClient client_;
    StatusAnswers answers_;
    bool checkDsr_;
    bool checkCts_;
    bool dataSinceAsked_ = true;     // a data byte went since the last status request
    std::vector<std::uint8_t> owed_;  // bytes that go before any data
    std::atomic<bool> owing_{false};
    portdriver::win32::Event changed_{portdriver::win32::Event::Kind::Auto};
    portdriver::win32::Event answered_{portdriver::win32::Event::Kind::Auto};
};

}  // namespace netport::win32
