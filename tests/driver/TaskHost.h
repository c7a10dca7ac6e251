// The task library's control exports as a test host uses them: tasks created on threads of
// the library, joined when done.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "abi/tasklib32.h"
#include "hostenv/tasklib32/TaskControl.h"
#include "tests/support/HostModule.h"

namespace testhost {

struct TaskLibraryControl : testing_support::HostModule {
    tasklib::control::TaskCreateFn Create = nullptr;
    tasklib::control::TaskJoinFn Join = nullptr;
    tasklib::control::TaskGetPrintAllStacksCallsFn PrintAllStacksCalls = nullptr;
    tasklib::control::TaskRaiseInFn RaiseIn = nullptr;
    tasklib::control::TaskGetRaiseCountFn RaiseCount = nullptr;
    tasklib::GetTaskHandleFn GetTaskHandle = nullptr;
    tasklib::control::TaskSetNoSwitchModeFn SetNoSwitchMode = nullptr;

    bool Load();
    // Runs body as a task named name; answers the task handle (0 on failure).  The body must
    // outlive the task.
    std::int32_t Start(const std::string& name, std::function<void()>& body);
};

}  // namespace testhost
