// Serving one connection of the virtual printer.  POSIX only.
#include "tools/slipview/PrinterConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace slipview {

namespace {

using Clock = std::chrono::steady_clock;

// What a jammed printer still takes in: about a slip printer's receive buffer.
constexpr std::size_t kHeldWhileStalled = 4096;

constexpr std::uint8_t kDleByte = 0x10;
constexpr std::uint8_t kEotByte = 0x04;
constexpr std::uint8_t kEnqByte = 0x05;

// The cap of one hour keeps the value within poll's int. Fractions of a millisecond are dropped,
// so a wait may end slightly early; Serve compares the clock again before it acts.
int MsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 3600000));
}

}  // namespace

PrinterConnection::PrinterConnection(const Options& options, const PrinterOutputs& outputs,
                                     PrinterControl& control, ConnectionPlace place)
    : options_(options),
      outputs_(outputs),
      control_(control),
      place_(std::move(place)),
      transcriptBuffer_(outputs.Transcript, place_.Id, place_.Who),
      transcript_(&transcriptBuffer_),
      session_(transcript_, [this](std::string_view slip) { HandOver(slip); })
{
    // Without --stall-after the jam counts as already over, so Serve needs no separate test for
    // the option.
    stallDone_ = !options_.Stall;
    session_.OnRequest([this](const SlipEvent& request) { Answer(request); });
    control_.Register(&wake_);
}

PrinterConnection::~PrinterConnection()
{
    // Must come before wake_ is destroyed, since the control writes to the registered pipes from
    // other threads.
    control_.Unregister(&wake_);
}

void PrinterConnection::HandOver(std::string_view slip)
{
    if (outputs_.Slips)
        outputs_.Slips(FinishedSlip{slip, place_.Who, session_.Slips(), transcriptBuffer_.TakeSlipText()});
}

void PrinterConnection::Send(const StatusAnswer& answer, std::size_t offset)
{
    // The words are changed in a copy, so a failed send shows in the transcript and the caller's
    // answer stays as it was.
    StatusAnswer told = answer;
    if (!answer.Reply.empty()) {
        // MSG_NOSIGNAL turns a closed far side into an error where SIGPIPE would end the process.
        // MSG_DONTWAIT keeps a driver that never reads its answers from blocking the connection. A
        // partial send counts as not sent.
        const ssize_t n = place_.Socket
                              ? send(place_.Fd, answer.Reply.data(), answer.Reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                              : write(place_.Fd, answer.Reply.data(), answer.Reply.size());
        if (n != static_cast<ssize_t>(answer.Reply.size()))
            told.Words += " (not sent: the port driver reads nothing back)";
    }
    transcript_ << AnswerLine(offset, told);
}

void PrinterConnection::Answer(const SlipEvent& request)
{
    // The session meets a held request again once the jam is over. Erasing its offset tells
    // whether Hold has answered it, and a second reply would confuse a driver that counts them.
    if (answeredAhead_.erase(request.Offset) != 0) {
        transcript_ << AnswerLine(request.Offset, StatusAnswer{std::string(), "answered while jammed, above"});
        return;
    }
    Send(responder_.Answer(request.Bytes, Condition()), request.Offset);
}

void PrinterConnection::SendAutomatic()
{
    const StatusAnswer automatic = responder_.Automatic(Condition());
    // The offset counts the held bytes too: 1000 fed and 24 held place the status at 1024, the end
    // of what has been received.
    if (!automatic.Reply.empty())
        Send(automatic, session_.Received() + held_.size());
}

void PrinterConnection::StartStall()
{
    outputs_.Notes.Say(place_.Who + ": the printer jams: it reads nothing for " + std::to_string(options_.StallMs) +
                       " ms after " + std::to_string(session_.Received()) + " bytes");
    // Set before SendAutomatic, because Condition reads it and the status sent has to report the
    // jam.
    stalled_ = true;
    SendAutomatic();
    transcript_.flush();
}

void PrinterConnection::EndStall()
{
    outputs_.Notes.Say(place_.Who + ": the printer reads again");
    stalled_ = false;
    stallDone_ = true;
    // Sent before the swap, while held_ still counts toward the offset, and after stalled_ is
    // cleared, so that it reports the printer as working again.
    SendAutomatic();
    std::string held;
    held.swap(held_);
    session_.Feed(held);
}

// Real-time requests (DLE EOT n, DLE EOT 7|8 a, DLE ENQ n) among the bytes a jammed printer
// takes in are answered at once, wherever they are, as a printer's receive buffer does.
void PrinterConnection::Hold(std::string_view bytes)
{
    held_.append(bytes.data(), bytes.size());
    // The scan goes on where the last call stopped and needs three bytes in view, so a request
    // split between two reads is found once the rest arrives.
    while (heldScanned_ + 2 < held_.size()) {
        const std::size_t i = heldScanned_;
        const auto prefix = static_cast<std::uint8_t>(held_[i]);
        const auto code = static_cast<std::uint8_t>(held_[i + 1]);
        if (prefix != kDleByte || (code != kEotByte && code != kEnqByte)) {
            ++heldScanned_;
            continue;
        }
        const auto n = static_cast<std::uint8_t>(held_[i + 2]);
        // DLE EOT 7 and 8 carry one more byte. With 10 04 07 at the end of held_, the length is 4
        // and the scan waits here for the fourth.
        const std::size_t length = code == kEotByte && (n == 7 || n == 8) ? 4 : 3;
        if (i + length > held_.size())
            break;  // its last byte is still to come
        // held_ begins right after the bytes already fed, so this is the offset the session will
        // later give the same request: 500 fed and i = 12 make 512.
        const std::size_t offset = session_.Received() + i;
        const std::string_view request(held_.data() + i, length);
        transcript_ << AnswerLine(offset, StatusAnswer{std::string(), "real-time request while jammed"});
        Send(responder_.Answer(request, Condition()), offset);
        answeredAhead_.insert(offset);
        heldScanned_ += length;
    }
    transcript_.flush();
}

// One loop waits for input, for a wake-up and for the nearer deadline. The stop is tested first
// after each wait, and the steps below it depend on their order.
ConnectionEnd PrinterConnection::Serve()
{
    char buffer[65536];
    const auto idle = std::chrono::seconds(place_.IdleTimeoutS);
    Clock::time_point lastInput = Clock::now();
    Clock::time_point stallEnd{};
    PrinterCondition told = Condition();
    ConnectionEnd end = ConnectionEnd::Closed;
    for (;;) {
        // Tested before the wait, so a --stall-after of 0 jams before the first byte is read.
        if (!stallDone_ && !stalled_ && session_.Received() >= options_.StallAfter) {
            StartStall();
            stallEnd = Clock::now() + std::chrono::milliseconds(options_.StallMs);
            heldScanned_ = 0;
        }
        int timeout = -1;
        if (stalled_)
            timeout = MsUntil(stallEnd);
        else if (place_.IdleTimeoutS != 0)
            timeout = MsUntil(lastInput + idle);
        // poll ignores a negative descriptor, so once 4096 bytes are held the rest stays in the
        // system's buffers and the sender is slowed down. A close is then noticed only after the
        // jam.
        const bool reading = !stalled_ || held_.size() < kHeldWhileStalled;
        pollfd waits[2] = {{reading ? place_.Fd : -1, POLLIN, 0}, {wake_.Descriptor(), POLLIN, 0}};
        const int ready = place_.Wait(waits, 2, timeout);
        if (control_.Stopping()) {
            end = ConnectionEnd::Stopped;
            break;
        }
        if (ready < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            // Drained before the state is read: a change that comes in between leaves a new byte
            // in the pipe and wakes the loop again.
            wake_.Drain();
            if (Condition() != told) {
                told = Condition();
                SendAutomatic();
                transcript_.flush();
            }
        }
        if (stalled_ && Clock::now() >= stallEnd) {
            EndStall();
            told = Condition();
            // The jam is not the sender's silence, so the idle time starts anew.
            lastInput = Clock::now();
            continue;
        }
        if ((waits[0].revents & POLLIN) != 0) {
            std::size_t want = sizeof buffer;
            if (stalled_)
                want = kHeldWhileStalled - held_.size();
            else if (!stallDone_)
                want = std::min(want, options_.StallAfter - session_.Received());
            const ssize_t n = read(place_.Fd, buffer, want);
            if (n > 0) {
                lastInput = Clock::now();
                const std::string_view bytes(buffer, static_cast<std::size_t>(n));
                if (stalled_)
                    Hold(bytes);
                else
                    session_.Feed(bytes);
                continue;
            }
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            break;  // end of stream; EIO: the terminal's port was closed
        }
        // Comes after the read, so data that arrived together with the hang-up is still taken in
        // first.
        if ((waits[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            break;
        if (!stalled_ && place_.IdleTimeoutS != 0 && Clock::now() >= lastInput + idle) {
            end = ConnectionEnd::IdleTimeout;
            break;
        }
    }
    // What the jam still held was received: it belongs to the slip under way.
    if (!held_.empty()) {
        std::string held;
        held.swap(held_);
        session_.Feed(held);
    }
    session_.End();
    return end;
}

}  // namespace slipview
