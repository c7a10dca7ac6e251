// Native builds have no wait threads of the system: a task's wait blocks in the plain wait.
#include "tasks/WaitThread.h"

namespace tasks {

tWaitThreadPtr MakeSystemWaitThread() { return nullptr; }

}  // namespace tasks
