// The library's signal-exists event: one manual-reset event, set exactly while at least one
// signal is pending in some task's mailbox.  The scheduler sets and resets it under its lock.
// Windows code only.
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
