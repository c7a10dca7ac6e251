// Windows half of WakeEvent.h: an auto-reset event.
#include "tasks/WakeEvent.h"

#include <windows.h>

namespace tasks {

tWakeEvent::~tWakeEvent()
{
    if (void* event = Object.load())
        CloseHandle(event);
}

bool tWakeEvent::Create()
{
    Object.store(CreateEventA(nullptr, FALSE, FALSE, nullptr), std::memory_order_release);
    return static_cast<bool>(*this);
}

void tWakeEvent::Set() { SetEvent(Object.load(std::memory_order_acquire)); }

bool tWakeEvent::Wait(std::int32_t timeout)
{
    return WaitForSingleObject(Object.load(std::memory_order_acquire),
                               timeout < 0 ? INFINITE : static_cast<DWORD>(timeout)) == WAIT_OBJECT_0;
}

}  // namespace tasks
