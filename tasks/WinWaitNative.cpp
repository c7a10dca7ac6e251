// The plain handle wait, for builds without task threads to hand a wait to.
#include "tasks/WinWait.h"

namespace tasks {

std::uint32_t WinWaitForMultipleObjects(std::uint32_t count, const os::Handle* handles, std::int32_t timeout)
{
    return os::WaitForAny(count, handles, timeout);
}

void DestroySpareWaitObject() {}

}  // namespace tasks
