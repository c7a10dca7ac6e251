// Which parameter file the parameter library reads.
#include "tools/slipctl/ParameterFileChoice.h"

#include <optional>

#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/common/win32/HostProcess.h"
#include "platform/LibrarySearch.h"

namespace slipctl {

// Finds the parameter file's path from an environment variable and this program's own location,
// and words the reason for the choice.
ParameterFileChoice CurrentParameterFile()
{
    const std::optional<std::string> setting = hostenv::win32::EnvironmentValue(cfgstore::kFileVariable);
    const std::string executable = platform::ModuleFileName(nullptr);
    ParameterFileChoice choice;
    choice.Path = cfgstore::ParameterFilePath(setting, executable);
    // A variable that is set but empty counts as not naming a file, so the reason given is then
    // the place beside the executable.
    choice.Why = setting && !setting->empty()
                     ? std::string("named by ") + cfgstore::kFileVariable
                     : "beside " + platform::FileNameOf(executable) + "; name another with --config FILE";
    return choice;
}

}  // namespace slipctl
