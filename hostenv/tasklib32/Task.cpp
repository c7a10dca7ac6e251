// One task.  Windows code only.
#include "hostenv/tasklib32/Task.h"

#include <string_view>

#include "abi/PString.h"

namespace tasklib32 {

// Builds a task with both events unset; a refused event does not throw here but shows in Valid().
Task::Task(std::int32_t handle, const char* name, bool adopted)
    : Handle(handle),
      Adopted(adopted),
      Wake(CreateEventA(nullptr, FALSE, FALSE, nullptr)),
      Ended(CreateEventA(nullptr, TRUE, FALSE, nullptr))
{
    Record.Defined = 1;
    // A string_view can't be made from a null pointer, hence the empty one.
    StorePString(Record.Name, name != nullptr ? std::string_view(name) : std::string_view(), kTaskNameMax);
}

void Task::SetThread(DWORD threadId) noexcept
{
    // The id is held twice, so change both together.
    ThreadId = threadId;
    Record.ThreadId = threadId;
}

}  // namespace tasklib32
