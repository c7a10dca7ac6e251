// Where netport.ini is on Windows.
#include "hostenv/ports/net/win32/PortFileAccess.h"

#include "hostenv/common/win32/HostProcess.h"
#include "hostenv/ports/net/core/PortFileStore.h"

namespace netport::win32 {

std::string CurrentPortFilePath()
{
    return PortFilePath(hostenv::win32::EnvironmentValue(kFileVariable), hostenv::win32::ModuleFilePath());
}

}  // namespace netport::win32
