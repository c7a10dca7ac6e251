// The virtual printer: waits for port drivers (connections to --listen, served at once, or the
// pseudo-terminal opened), reads what each sends into a slip session of its own, answers its
// status requests, stalls when told, closes idle connections, and ends at Ctrl-C or SIGTERM with
// the slips under way handed over.  POSIX only.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "tools/slipview/CommandLine.h"
#include "tools/slipview/SharedOutputs.h"

namespace slipview {

// A slip that has ended (end of form, cut, or the end of its connection).
struct FinishedSlip {
    std::string_view Bytes;   // what the slip printed, to draw it
    std::string Connection;   // "connection from 127.0.0.1:5000 (#2)", or "the serial port"
    std::size_t Number;       // the slip's number in its connection, from 1
    std::string Transcript;   // its transcript lines (the first 64 KiB)
};
// Called in the thread of the slip's connection (Main hands the slip on to the drawing queue, so
// that no connection waits for a picture).
using SlipHandler = std::function<void(const FinishedSlip&)>;

struct PrinterOutputs {
    SharedTranscript& Transcript;   // each connection's transcript, as the bytes arrive
    SharedNotes& Notes;             // what happens: listening, connections, stalls, pictures
    SlipHandler Slips;              // each slip, to draw it (may be empty)
};

// --listen: every connection at once (up to --max-connections), each with a transcript of its
// own (offsets from 0) between a mark line where it begins and one where it ends.  Answers
// kExitOk when stopped, kExitListen when it cannot listen, kExitOutput when the transcript cannot
// be written.
int RunListener(const Options& options, const PrinterOutputs& outputs);
// --pty: a session from the first byte after the port was opened to its close.
int RunPseudoTerminal(const Options& options, const PrinterOutputs& outputs);

}  // namespace slipview
