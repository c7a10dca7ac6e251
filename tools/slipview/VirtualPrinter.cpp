// The virtual SP-298's waits and reads.  POSIX only.
#include "tools/slipview/VirtualPrinter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "tools/slipview/Listener.h"
#include "tools/slipview/PseudoTerminal.h"
#include "tools/slipview/StopSignal.h"

namespace slipview {

namespace {

// How often a pseudo-terminal that nobody has open is looked at again.
constexpr int kClosedTerminalPollMs = 100;

// Closed lets the caller wait for the next connection; Stopped ends its loop.
enum class ConnectionEnd { Closed, Stopped };

// Reads nothing for ms, unless stopped first; false when stopped.
bool Stall(const StopSignal& stop, unsigned ms)
{
    using Clock = std::chrono::steady_clock;
    // The end is fixed once, so a wait broken by some other signal resumes with the time left
    // instead of starting over.
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // The cast drops fractions, so less than a millisecond left counts as done.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return true;
        if (stop.Poll(nullptr, 0, static_cast<int>(left)) < 0 && stop.Stopped())
            return false;
    }
}

// Reads fd into session until the far side ends (end of stream, an error; for a terminal, the
// port closed) or a stop signal.  Stalls once, after the first StallAfter bytes.
ConnectionEnd ReadConnection(int fd, SlipSession& session, const Options& options, const StopSignal& stop,
                             std::ostream& notes)
{
    char buffer[65536];
    // True once no jam lies ahead, which is so from the start when none was asked for.
    bool stalled = !options.Stall;
    for (;;) {
        // Tested before each read, so StallAfter = 0 jams before the first byte is taken.
        if (!stalled && session.Received() >= options.StallAfter) {
            notes << "slipview: the printer jams: it reads nothing for " << options.StallMs << " ms after "
                  << session.Received() << " bytes" << std::endl;
            if (!Stall(stop, options.StallMs))
                return ConnectionEnd::Stopped;
            notes << "slipview: the printer reads again" << std::endl;
            stalled = true;
        }
        pollfd wait{fd, POLLIN, 0};
        if (stop.Poll(&wait, 1, -1) < 0) {
            // EINTR alone does not prove a stop, since another signal can cause it; only the flag
            // does.
            if (errno == EINTR && stop.Stopped())
                return ConnectionEnd::Stopped;
            if (errno == EINTR)
                continue;
            return ConnectionEnd::Closed;
        }
        // Input is handled before a hang-up. Both can be reported together, and bytes already sent
        // would be lost if the hang-up were taken first.
        if ((wait.revents & POLLIN) != 0) {
            // Until the jam, a read takes no more than is missing, so the jam comes at exactly
            // StallAfter bytes: with 100 wanted and 60 received, at most 40 are read. The
            // difference cannot be 0 here, because the test at the top of the loop has already
            // jammed in that case; a read of 0 bytes would look like the end of the stream.
            const std::size_t want =
                stalled ? sizeof buffer : std::min(sizeof buffer, options.StallAfter - session.Received());
            const ssize_t n = read(fd, buffer, want);
            if (n > 0) {
                session.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
                continue;
            }
            // Neither error ends the connection; the loop goes back to waiting.
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return ConnectionEnd::Closed;  // end of stream; EIO: the terminal's port was closed
        }
        if ((wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return ConnectionEnd::Closed;
    }
}

// A stream keeps its failed state, so one look after a connection also finds a write that failed
// in the middle of it. Call it after End, which writes and flushes the last lines.
int TranscriptState(const PrinterOutputs& outputs)
{
    if (outputs.Transcript)
        return kExitOk;
    outputs.Notes << "slipview: cannot write the transcript" << std::endl;
    return kExitOutput;
}

}  // namespace

int RunListener(const Options& options, const PrinterOutputs& outputs)
{
    // Made before the port is opened and destroyed after the listener, so a stop in between waits
    // for the loop's Poll instead of killing the process.
    const StopSignal stop;
    Listener listener;
    std::string error;
    if (!listener.Open(options.ListenAt, options.Stall, error)) {
        outputs.Notes << "slipview: " << error << std::endl;
        return kExitListen;
    }
    outputs.Notes << "slipview: listening on " << listener.Where() << " (Ctrl-C ends)" << std::endl;
    for (;;) {
        // Connections are served one after another: the listener is not looked at again until the
        // current one has ended and its last slip has been handed over.
        pollfd wait{listener.Descriptor(), POLLIN, 0};
        if (stop.Poll(&wait, 1, -1) < 0) {
            if (stop.Stopped())
                break;
            continue;
        }
        std::string peer;
        const int connection = listener.Accept(peer);
        // A failed accept costs only that connection; listening goes on.
        if (connection < 0)
            continue;
        outputs.Notes << "slipview: connection from " << peer << std::endl;
        SlipSession session(outputs.Transcript, outputs.SlipReady);
        const ConnectionEnd end = ReadConnection(connection, session, options, stop, outputs.Notes);
        // Closed before End, so the far side does not stay connected while the last slip is handed
        // over.
        close(connection);
        // Runs after a stop as well, so a slip begun but not ended is still handed over.
        session.End();
        outputs.Notes << "slipview: connection from " << peer << (end == ConnectionEnd::Stopped ? " stopped" : " ended")
                      << " after " << session.Received() << " bytes" << std::endl;
        if (const int state = TranscriptState(outputs); state != kExitOk)
            return state;
        if (end == ConnectionEnd::Stopped)
            break;
    }
    outputs.Notes << "slipview: stopped" << std::endl;
    return kExitOk;
}

int RunPseudoTerminal(const Options& options, const PrinterOutputs& outputs)
{
    const StopSignal stop;
    PseudoTerminal terminal;
    std::string error;
    if (!terminal.Open(options.PtyLink, error)) {
        outputs.Notes << "slipview: " << error << std::endl;
        return kExitListen;
    }
    outputs.Notes << "slipview: " << terminal.Path() << " linked at " << options.PtyLink << " (Ctrl-C ends)" << std::endl;
    for (;;) {
        pollfd wait{terminal.Descriptor(), POLLIN, 0};
        if (stop.Poll(&wait, 1, -1) < 0) {
            if (stop.Stopped())
                break;
            continue;
        }
        // poll reports POLLHUP without being asked and returns at once, so without the pause this
        // loop would spin.
        if ((wait.revents & POLLIN) == 0) {
            // Nobody has the port open: the terminal answers POLLHUP until someone does.
            if (stop.Poll(nullptr, 0, kClosedTerminalPollMs) < 0 && stop.Stopped())
                break;
            continue;
        }
        // A new session for each opening that sends bytes: transcript offsets and the print mode
        // start again at 0.
        SlipSession session(outputs.Transcript, outputs.SlipReady);
        // The descriptor stays open afterwards, unlike a listener's connection, because the next
        // program to open the port is served through the same one.
        const ConnectionEnd end = ReadConnection(terminal.Descriptor(), session, options, stop, outputs.Notes);
        session.End();
        outputs.Notes << "slipview: the port was " << (end == ConnectionEnd::Stopped ? "still open" : "closed")
                      << " after " << session.Received() << " bytes" << std::endl;
        if (const int state = TranscriptState(outputs); state != kExitOk)
            return state;
        // Checked after the session has ended and the transcript has been tested, so a stop loses
        // neither the last slip nor a write error.
        if (end == ConnectionEnd::Stopped)
            break;
    }
    outputs.Notes << "slipview: stopped" << std::endl;
    return kExitOk;
}

}  // namespace slipview
