// The exit codes of slipctl, one per kind of outcome, so that scripts can tell them apart.
#pragma once

namespace slipctl {

enum ExitCode : int {
    kExitOk = 0,              // done
    kExitUsage = 1,           // wrong command line
    kExitDriverMissing = 2,   // the driver or a host library does not load, or an export is missing
    kExitNotOpened = 3,       // InitPrinter answered -1: no port bound to the device, or it did not open
    kExitPrintFailed = 4,     // PrintingWithRes answered false, or output was still pending after --wait
    kExitRaisedReport = 5,    // a raised report arrived from the driver as its structured exception
    kExitBadInput = 6,        // the input is unreadable, too large or not convertible to code page 1251
    kExitNotReady = 7,        // status: the printer is not ready, its output stopped or still pending
    kExitCheckFindings = 8,   // check: the parameter file holds mistakes
    kExitInternal = 9,        // slipctl itself failed (out of memory, or its output could not be written)
};

// The exit codes in words, for the help text.
constexpr const char* kExitCodeText =
    "Exit codes: 0 ok; 1 wrong command line; 2 driver or host library missing; 3 printer does\n"
    "  not open; 4 print failed or output still pending after --wait; 5 raised report from the\n"
    "  driver; 6 input unreadable, too large or unconvertible; 7 status: printer not ready,\n"
    "  output stopped or pending; 8 check: mistakes in the parameter file; 9 slipctl failed\n"
    "  (out of memory, or its output could not be written)";

}  // namespace slipctl
