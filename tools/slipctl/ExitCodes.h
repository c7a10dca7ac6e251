// The exit codes of slipctl, one per kind of outcome, so that scripts can tell them apart.
#pragma once

namespace slipctl {

enum ExitCode : int {
    kExitOk = 0,              // done
    kExitUsage = 1,           // wrong command line
    kExitDriverMissing = 2,   // the driver or a host library does not load, or an export is missing
    kExitNotOpened = 3,       // InitPrinter answered -1: no port bound to the device, or it did not open
    kExitPrintFailed = 4,     // PrintingWithRes answered false
    kExitRaisedReport = 5,    // a raised report arrived from the driver as its structured exception
    kExitBadInput = 6,        // the input is unreadable or not convertible to code page 1251
};

}  // namespace slipctl
