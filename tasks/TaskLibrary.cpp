// Selection of the task library table, and the guarded read of a task's record.
#include "tasks/TaskLibrary.h"

#include <cstring>

namespace tasks {
namespace {
const TaskLibraryApi* gInstalled = nullptr;
}

TaskLibrary TaskLib() { return TaskLibrary(gInstalled != nullptr ? *gInstalled : DefaultTaskLibrary()); }

void SetTaskLibrary(const TaskLibraryApi* api) { gInstalled = api; }

bool TaskLibrary::ReadTaskInfo(std::int32_t task, TaskInfo& copy) const
{
    return diagnostics::Foreign([&] {
        const TaskInfo* info = Api.GetTaskInfo(task);
        if (info == nullptr)
            return false;
        std::memcpy(&copy, info, sizeof copy);
        return true;
    });
}

}  // namespace tasks
