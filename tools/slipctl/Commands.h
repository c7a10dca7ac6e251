// Carries out a parsed slipctl command line against the driver.  Windows code only.
#pragma once

#include "tools/slipctl/CommandLine.h"

namespace slipctl {

// Runs the command, prints what it did or what went wrong, and answers the exit code.
int RunCommand(const Options& options);

}  // namespace slipctl
