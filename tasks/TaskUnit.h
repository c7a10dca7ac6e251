// Start-up and shut-down of the task unit.
#pragma once

namespace tasks {

// Hands the codes 110, 141 and 154, which the task unit reports but which must never be
// raised, to the error library.
void InitTaskUnit();
// Destroys the spare wait object, if any.
void ShutdownTaskUnit();

}  // namespace tasks
