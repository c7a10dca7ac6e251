// One connection of the virtual printer (a TCP connection, or the serial port while it is
// open): reads what the port driver sends into a slip session, answers its status requests in
// the state the printer reports, sends the automatic status on each change, jams once when told
// (--stall-after) and ends at the far side's close, after --idle-timeout of silence, or at the
// stop.  POSIX only.
#pragma once

#include <poll.h>

#include <cstddef>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/PrinterControl.h"
#include "tools/slipview/SharedOutputs.h"
#include "tools/slipview/SlipSession.h"
#include "tools/slipview/StatusAnswers.h"
#include "tools/slipview/VirtualPrinter.h"

namespace slipview {

enum class ConnectionEnd { Closed, IdleTimeout, Stopped };

// Where a connection is served.
struct ConnectionPlace {
    int Fd;                 // read and answered; the caller closes it
    bool Socket;            // answers go with send(); else write()
    unsigned Id;            // 1, 2, ... for --listen; 0 for the serial port (no marks)
    std::string Who;        // "connection from 127.0.0.1:5000 (#2)", "the serial port"
    unsigned IdleTimeoutS;  // 0: none
    // poll() as the thread must wait: with the stop signals let through, or as it is.
    std::function<int(pollfd*, nfds_t, int)> Wait;
};

class PrinterConnection {
public:
    PrinterConnection(const Options& options, const PrinterOutputs& outputs, PrinterControl& control,
                      ConnectionPlace place);
    ~PrinterConnection();
    PrinterConnection(const PrinterConnection&) = delete;
    PrinterConnection& operator=(const PrinterConnection&) = delete;

    // Serves the connection to its end; the slip under way is handed over before it returns.
    ConnectionEnd Serve();

    std::size_t Received() const { return session_.Received(); }

private:
    PrinterCondition Condition() const { return {control_.State(), stalled_}; }
    void Answer(const SlipEvent& request);
    void SendAutomatic();
    void Send(const StatusAnswer& answer, std::size_t offset);
    void StartStall();
    void EndStall();
    void Hold(std::string_view bytes);
    void HandOver(std::string_view slip);

    const Options& options_;
    const PrinterOutputs& outputs_;
    PrinterControl& control_;
    ConnectionPlace place_;
    WakePipe wake_;
    ConnectionTranscript transcriptBuffer_;
    std::ostream transcript_;
    StatusResponder responder_;
    SlipSession session_;
    // The jam: while it lasts the connection reads only a printer's receive buffer of bytes
    // more, answering the real-time requests among them (as printers do), and takes them in
    // after it.  Those requests are not answered a second time then.
    bool stalled_ = false;
    bool stallDone_ = false;
    std::string held_;
    std::size_t heldScanned_ = 0;
    std::set<std::size_t> answeredAhead_;  // offsets of the requests answered while jammed
};

}  // namespace slipview
