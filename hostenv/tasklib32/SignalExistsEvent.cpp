// The signal-exists event of TASKLIB32.DLL.  Windows code only.
#include "hostenv/tasklib32/SignalExistsEvent.h"

#include "hostenv/tasklib32/Win32Objects.h"

namespace tasklib32 {
namespace {

// Constant-initialised, so it exists before DllMain first runs.
KernelHandle g_event;

}  // namespace

bool OpenSignalExistsEvent()
{
    g_event.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return static_cast<bool>(g_event);
}

void CloseSignalExistsEvent()
{
    g_event.Reset();
}

HANDLE SignalExistsEvent()
{
    return g_event.Get();
}

}  // namespace tasklib32
