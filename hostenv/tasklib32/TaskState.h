// Where a task stands in the hand-over of the baton.  Platform-free.
#pragma once

namespace tasklib32 {

enum class TaskState {
    Ready,          // waits in the ready queue for the baton
    Running,        // holds the baton
    WaitingSignal,  // gave the baton up in WaitSignal, for a signal of one code
    WaitingTask,    // gave the baton up in TaskJoin, until another task ends
    Ended,          // its code returned, or its adopted thread left
};

constexpr bool IsWaiting(TaskState state)
{
    return state == TaskState::WaitingSignal || state == TaskState::WaitingTask;
}

}  // namespace tasklib32
