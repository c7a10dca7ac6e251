// The lines PrintAllStacks writes: one per existing task with its handle, name and state.
// Platform-free.
#pragma once

#include <cstdint>
#include <string>

#include "hostenv/tasklib32/TaskState.h"

namespace tasklib32 {

struct TaskSnapshot {
    std::int32_t Handle;
    std::string Name;
    TaskState State;
    std::int32_t WaitingFor;  // the code or the task waited for
};

// `task 3 "printer": waiting for code 7`, without a line end.
std::string DescribeTask(const TaskSnapshot& task);

}  // namespace tasklib32
