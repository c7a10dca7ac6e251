// The plain handle wait, for builds without task threads to hand a wait to.
#include "tasks/WinWait.h"

namespace tasks {

std::uint32_t WinWaitForMultipleObjects(std::uint32_t count, const os::Handle* handles, std::int32_t timeout)
{
    return os::WaitForAny(count, handles, timeout);
}

// Without wait threads the caller's own thread always takes the mutex itself.
std::uint32_t WaitForMutexInTurn(os::Handle mutex, std::int32_t timeout, tMutexHold&)
{
    return WinWaitForMultipleObjects(1, &mutex, timeout);
}

void tMutexHold::Release() noexcept {}

// No wait object is ever made here.
void tWaitObjectEnd::operator()(tWaitObject*) const noexcept {}

void ReleaseSpareWaitObject() {}

void DestroySpareWaitObject() {}

}  // namespace tasks
