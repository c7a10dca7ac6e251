// Where the parameter file is on Windows.
#include "hostenv/cfgstore/dll/Win32Files.h"

#include "hostenv/cfgstore/core/ParameterStore.h"
#include "hostenv/common/win32/HostProcess.h"
#include "platform/LibrarySearch.h"

namespace cfgstore::dll {

std::string CurrentParameterFilePath()
{
    return ParameterFilePath(hostenv::win32::EnvironmentValue(kFileVariable), platform::ModuleFileName(nullptr));
}

}  // namespace cfgstore::dll
