// The task unit's start-up and shut-down.
#include "tasks/TaskUnit.h"

#include "diagnostics/ErrorReporting.h"

namespace tasks {

void InitTaskUnit() { diagnostics::ExceptErrors({110, 141, 154}); }

void ShutdownTaskUnit() {}

}  // namespace tasks
