// The parameter file the stand-in CFGSTORE.DLL reads for this process, and why that one.
// Windows code only.
#pragma once

#include <string>

namespace slipctl {

struct ParameterFileChoice {
    std::string Path;
    std::string Why;  // "named by CFGSTORE_FILE" or "beside slipctl.exe; name another with --config FILE"
};

ParameterFileChoice CurrentParameterFile();

}  // namespace slipctl
