// `slipctl check [FILE]`: the parameter file (default: the one the driver would read) checked
// against what the driver makes of it.  Windows code only.
#pragma once

#include "tools/slipctl/CommandLine.h"
#include "tools/slipctl/NetPortFileCheck.h"

namespace slipctl {

// Prints each mistake as FILE:LINE: and what the driver reads from each section; answers
// kExitOk for a clean file, kExitCheckFindings otherwise, kExitBadInput when it cannot be read.
int RunCheck(const Options& options);

// netport.ini where NETPORT.DLL, loaded into this process, will look for it, read as it reads it.
PortFileSource NetPortFileSource();

}  // namespace slipctl
