// The virtual printer's listener, its connections' threads and the pseudo-terminal.  POSIX only.
#include "tools/slipview/VirtualPrinter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <list>
#include <system_error>
#include <memory>
#include <thread>

#include "tools/slipview/Listener.h"
#include "tools/slipview/PrinterConnection.h"
#include "tools/slipview/PrinterControl.h"
#include "tools/slipview/PseudoTerminal.h"
#include "tools/slipview/StopSignal.h"

namespace slipview {

namespace {

// How often a pseudo-terminal that nobody has open is looked at again.
constexpr int kClosedTerminalPollMs = 100;

// The words continue a sentence: ServeConnection puts the connection's name before them and the
// byte count after.
const char* EndWords(ConnectionEnd end)
{
    switch (end) {
    case ConnectionEnd::Closed: return "ended";
    case ConnectionEnd::IdleTimeout: return "closed after its idle time-out";
    case ConnectionEnd::Stopped: return "stopped";
    }
    return "ended";
}

// The state the printer starts in, and its control file watched while it runs.
std::unique_ptr<StateFileWatcher> WatchStateFile(const Options& options, PrinterControl& control, SharedNotes& notes)
{
    // Said before the watcher starts, so the starting state comes ahead of any change the file
    // brings.
    notes.Say(std::string("state: ") + PrinterStateName(control.State()));
    if (options.StateFile.empty())
        return nullptr;
    auto watcher = std::make_unique<StateFileWatcher>(options.StateFile, control, notes);
    watcher->Start();
    // The caller must keep the result for as long as the file is to be watched. It is null when no
    // state file was given.
    return watcher;
}

// One connection of --listen, served in a thread of its own.
struct Served {
    int Fd = -1;
    std::thread Thread;
    // Set by the connection's thread and read by the listener's, hence atomic. It also makes
    // Served impossible to copy or move.
    std::atomic<bool> Done{false};
};

// Serves one connection of --listen to its end, between its marks in the transcript, and
// closes it.
void ServeConnection(const Options& options, const PrinterOutputs& outputs, PrinterControl& control, int fd,
                     unsigned id, const std::string& peer, std::atomic<bool>& transcriptFailed)
{
    const std::string who = "connection from " + peer + " (#" + std::to_string(id) + ")";
    outputs.Notes.Say(who);
    outputs.Transcript.Mark(id, who + " begins");
    ConnectionEnd end = ConnectionEnd::Closed;
    std::size_t received = 0;
    {
        // The inner block destroys the PrinterConnection while fd is still open and before the end
        // mark is written. The plain poll knows nothing of the stop signal; RunListener ends these
        // connections through control.Stop().
        ConnectionPlace place{fd, true, id, who, options.IdleTimeoutS,
                              [](pollfd* fds, nfds_t n, int ms) { return poll(fds, n, ms); }};
        PrinterConnection connection(options, outputs, control, std::move(place));
        end = connection.Serve();
        received = connection.Received();
    }
    close(fd);
    const std::string how = std::string(EndWords(end)) + " after " + std::to_string(received) + " bytes";
    outputs.Transcript.Mark(id, who + " " + how);
    outputs.Notes.Say(who + " " + how);
    // Tested after the end mark, so a failure to write that mark counts too. The flag is set
    // before the thread reports itself done, so the listener sees it when it wakes.
    if (!outputs.Transcript.Good()) {
        outputs.Notes.Say("cannot write the transcript");
        transcriptFailed.store(true);
    }
}

}  // namespace

// One thread waits for new clients and for ended connections, while each accepted client is served
// in its own thread. Every thread is joined before the return, which is what lets them use this
// function's locals by reference.
int RunListener(const Options& options, const PrinterOutputs& outputs)
{
    const StopSignal stop;
    Listener listener;
    std::string error;
    if (!listener.Open(options.ListenAt, options.Stall, error)) {
        outputs.Notes.Say(error);
        return kExitListen;
    }
    PrinterControl control(options.State);
    // Declared after control, which the watcher refers to, so it is destroyed first.
    const auto watcher = WatchStateFile(options, control, outputs.Notes);
    WakePipe reaper;  // a connection that ends wakes the listener to join its thread
    if (!reaper.Ok()) {
        outputs.Notes.Say("cannot make a pipe");
        return kExitListen;
    }
    outputs.Notes.Say("listening on " + listener.Where() + " (Ctrl-C ends)");
    // A list keeps its elements in place: each thread holds a reference to its own entry while
    // others are added and erased.
    std::list<Served> served;
    std::atomic<bool> transcriptFailed{false};
    unsigned numbered = 0;
    // Joins just the threads that have set Done, so the listener waits at most for their last
    // steps and not for a client.
    const auto reap = [&served] {
        for (auto it = served.begin(); it != served.end();) {
            if (it->Done.load()) {
                it->Thread.join();
                it = served.erase(it);
            } else {
                ++it;
            }
        }
    };
    for (;;) {
        pollfd waits[2] = {{listener.Descriptor(), POLLIN, 0}, {reaper.Descriptor(), POLLIN, 0}};
        // Waits without a time limit. A negative result without a stop, such as another signal's
        // interruption, simply starts the wait again.
        if (stop.Poll(waits, 2, -1) < 0) {
            if (stop.Stopped())
                break;
            continue;
        }
        if ((waits[1].revents & POLLIN) != 0) {
            // The pipe is emptied before the search. In the other order, a thread ending between
            // the two would have its wake-up swallowed and stay unjoined until some later event.
            reaper.Drain();
            reap();
            if (transcriptFailed.load())
                break;
        }
        if ((waits[0].revents & POLLIN) == 0)
            continue;
        std::string peer;
        const int fd = listener.Accept(peer);
        if (fd < 0)
            continue;
        // Connections that ended since the last wait are removed first, so they do not count
        // against the limit.
        reap();
        if (served.size() >= options.MaxConnections) {
            // Refused at once, rather than left waiting unread: the client sees the close.
            outputs.Notes.Say("connection from " + peer + " refused: " + std::to_string(options.MaxConnections) +
                              " connections already (--max-connections)");
            close(fd);
            continue;
        }
        // Numbers start at 1, and a connection refused for the limit uses none up.
        const unsigned id = ++numbered;
        Served& one = served.emplace_back();
        one.Fd = fd;
        try {
            // id and peer are copied because they belong to this pass of the loop; the thread
            // outlives it.
            one.Thread = std::thread([&options, &outputs, &control, &reaper, &transcriptFailed, &one, id, peer] {
                ServeConnection(options, outputs, control, one.Fd, id, peer, transcriptFailed);
                // Done must be set before the wake-up, or the listener could look, find the thread
                // unfinished and go back to waiting.
                one.Done.store(true);
                reaper.Wake();
            });
        } catch (const std::system_error& e) {
            outputs.Notes.Say("connection from " + peer + " refused: no thread for it: " + e.what());
            // No thread took over the descriptor, so it is closed here. The entry just added is
            // the last one; left in the list, its empty thread would make the final join throw.
            close(fd);
            served.pop_back();
        }
    }
    // Must come before the joins, which would otherwise wait for clients to leave by themselves.
    control.Stop();
    for (Served& one : served)
        one.Thread.join();
    outputs.Notes.Say("stopped");
    return transcriptFailed.load() || !outputs.Transcript.Good() ? kExitOutput : kExitOk;
}

// Serves one opening of the port after another in the calling thread, so there is nothing to join
// at the end.
int RunPseudoTerminal(const Options& options, const PrinterOutputs& outputs)
{
    const StopSignal stop;
    PseudoTerminal terminal;
    std::string error;
    if (!terminal.Open(options.PtyLink, error)) {
        outputs.Notes.Say(error);
        return kExitListen;
    }
    // Answers never wait for a port driver that reads nothing back.
    fcntl(terminal.Descriptor(), F_SETFL, fcntl(terminal.Descriptor(), F_GETFL) | O_NONBLOCK);
    PrinterControl control(options.State);
    const auto watcher = WatchStateFile(options, control, outputs.Notes);
    outputs.Notes.Say(terminal.Path() + " linked at " + options.PtyLink + " (Ctrl-C ends)");
    // Used while a session is being served: a stop seen during its wait is passed to control, so
    // that Serve can end.
    const auto wait = [&stop, &control](pollfd* fds, nfds_t n, int ms) {
        const int ready = stop.Poll(fds, n, ms);
        if (ready < 0 && stop.Stopped())
            control.Stop();
        return ready;
    };
    for (;;) {
        pollfd waiting{terminal.Descriptor(), POLLIN, 0};
        if (stop.Poll(&waiting, 1, -1) < 0) {
            if (stop.Stopped())
                break;
            continue;
        }
        // A hang-up makes poll return at once whatever its time limit, so without the pause below
        // this loop would spin.
        if ((waiting.revents & POLLIN) == 0) {
            // Nobody has the port open: the terminal answers POLLHUP until someone does.
            if (stop.Poll(nullptr, 0, kClosedTerminalPollMs) < 0 && stop.Stopped())
                break;
            continue;
        }
        // There is no idle time-out here: 0 stands where the listener passes its option. The id 0
        // cannot meet a listener's number, as those start at 1.
        ConnectionPlace place{terminal.Descriptor(), false, 0, "the serial port", 0, wait};
        // A new object for each opening, so the byte count starts again from 0.
        PrinterConnection connection(options, outputs, control, std::move(place));
        const ConnectionEnd end = connection.Serve();
        outputs.Notes.Say(std::string("the port was ") + (end == ConnectionEnd::Stopped ? "still open" : "closed") +
                          " after " + std::to_string(connection.Received()) + " bytes");
        if (!outputs.Transcript.Good()) {
            outputs.Notes.Say("cannot write the transcript");
            return kExitOutput;
        }
        if (end == ConnectionEnd::Stopped)
            break;
    }
    outputs.Notes.Say("stopped");
    return kExitOk;
}

}  // namespace slipview
