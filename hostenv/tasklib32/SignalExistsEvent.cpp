// The signal-exists event of TASKLIB32.DLL.  Windows code only.
#include "hostenv/tasklib32/SignalExistsEvent.h"

#include "hostenv/tasklib32/ScopedHandle.h"

namespace tasklib32 {
namespace {

// Constant-initialised, so it exists before DllMain first runs.
ScopedHandle g_event;

}  // namespace

bool OpenSignalExistsEvent()
{
    g_event.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    return g_event.Valid();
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
