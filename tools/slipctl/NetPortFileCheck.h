// `slipctl check` on the file that NETPORT.DLL reads (netport.ini) for the NETPORT.DLL bindings
// of a parameter file: that it exists where the port driver will look for it, that each bound
// port index has an address, and every line the port driver skips, with the port driver's own
// reasons (hostenv/ports/net/core/PortFile.h, the same parser).  Platform-free.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/slipctl/FileFinding.h"
#include "tools/slipctl/ParameterCheck.h"

namespace slipctl {

struct PortFileSource {
    std::string Path;                 // where NETPORT.DLL will look for it
    std::string Why;                  // why there, in words ("NETPORT_FILE names it", ...)
    bool Exists = false;
    std::optional<std::string> Text;  // nullopt: it cannot be read
};

// Nothing when there is no binding.  parameterFile names the lines of the bindings.
std::vector<FileFinding> CheckNetPortFile(const std::string& parameterFile, const std::vector<NetBinding>& bindings,
                                          const PortFileSource& source);

}  // namespace slipctl
