// The lines PrintAllStacks writes.  Platform-free.
#include "hostenv/tasklib32/StackReport.h"

namespace tasklib32 {
namespace {

// Turns a task snapshot into one line of text: DescribeTask puts the handle and name first and
// appends the state, where waitingFor appears only for the two waiting states.
std::string DescribeState(TaskState state, std::int32_t waitingFor)
{
    switch (state) {
    case TaskState::Ready:
        return "ready";
    case TaskState::Running:
        return "running";
    case TaskState::WaitingSignal:
        return "waiting for code " + std::to_string(waitingFor);
    case TaskState::WaitingTask:
        return "waiting for task " + std::to_string(waitingFor) + " to end";
    case TaskState::Ended:
        return "ended";
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return "unknown";
}

}  // namespace

std::string DescribeTask(const TaskSnapshot& task)
{
    return "task " + std::to_string(task.Handle) + " \"" + task.Name + "\": " + DescribeState(task.State, task.WaitingFor);
}

}  // namespace tasklib32
