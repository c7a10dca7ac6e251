// The task unit's start-up and shut-down.
#include "tasks/TaskUnit.h"

#include "diagnostics/ErrorReporting.h"
#include "tasks/TaskLibrary.h"
#include "tasks/WinWait.h"

namespace tasks {

void InitTaskUnit()
{
    diagnostics::ExceptErrors(diagnostics::kTaskExceptedCodes);
    LookUpOptionalTaskFunctions();
}

void ShutdownTaskUnit() { DestroySpareWaitObject(); }

}  // namespace tasks
