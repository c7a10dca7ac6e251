// The library's signal-exists event: one manual-reset event, set exactly while a signal waits
// to be delivered.  This library never queues a signal, so the event is never set.  Windows
// code only.
#pragma once

#include <windows.h>

namespace tasklib32 {

// Creates the event (at process attach); false when the system refuses.
bool OpenSignalExistsEvent();

// Closes the event (at process detach).
void CloseSignalExistsEvent();

// The event's handle, valid while the library is loaded.
HANDLE SignalExistsEvent();

}  // namespace tasklib32
