// Where netport.ini is on Windows.
#include "hostenv/ports/net/win32/PortFileAccess.h"

#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/ports/net/core/PortFileStore.h"
#include "platform/LibrarySearch.h"

namespace netport::win32 {

// Reads the environment variable and the module path afresh on each call and leaves the choice
// between them to PortFilePath.
std::string CurrentPortFilePath()
{
    return PortFilePath(hostenv::win32::EnvironmentValue(kFileVariable), platform::ModuleFileName(nullptr));
}

}  // namespace netport::win32
