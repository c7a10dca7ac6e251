// The virtual SP-298: waits for a port driver (a connection, or the pseudo-terminal opened),
// reads what it sends into a slip session, stalls when told, and ends at Ctrl-C or SIGTERM with
// the slip under way handed over.  POSIX only.
#pragma once

#include <ostream>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/SlipSession.h"

namespace slipview {

struct PrinterOutputs {
    std::ostream& Transcript;           // each connection's transcript, as the bytes arrive
    std::ostream& Notes;                // what happens: listening, connections, stalls, pictures
    SlipSession::SlipReady SlipReady;   // each slip's bytes, to draw
};

// --listen: one connection at a time, each with a transcript of its own (offsets from 0).
// Answers kExitOk when stopped, kExitListen when it cannot listen, kExitOutput when the
// transcript cannot be written.
int RunListener(const Options& options, const PrinterOutputs& outputs);
// --pty: a session from the first byte after the port was opened to its close.
int RunPseudoTerminal(const Options& options, const PrinterOutputs& outputs);

}  // namespace slipview
