// Loading of the task library's control exports.
#include "tests/driver/TaskHost.h"

namespace testhost {
namespace {

// Carries a std::function through the library's plain callback: Start hands Create the address of
// body, and RunBody casts it back and calls it. No copy is made here, so what body captures by
// reference must also live until Join succeeds. Load must succeed before Start.
void SP_STDCALL RunBody(void* body) { (*static_cast<std::function<void()>*>(body))(); }

}  // namespace

bool TaskLibraryControl::Load()
{
    if (!LoadModule("TASKLIB32.DLL"))
        return false;
    namespace c = tasklib::control;
    Resolve(Create, c::kTaskCreate);
    Resolve(Join, c::kTaskJoin);
    Resolve(PrintAllStacksCalls, c::kTaskGetPrintAllStacksCalls);
    Resolve(RaiseIn, c::kTaskRaiseIn);
    Resolve(RaiseCount, c::kTaskGetRaiseCount);
    Resolve(GetTaskHandle, "GetTaskHandle");
    Resolve(SetNoSwitchMode, c::kTaskSetNoSwitchMode);
    return Create && Join && PrintAllStacksCalls && RaiseIn && RaiseCount && GetTaskHandle && SetNoSwitchMode;
}

std::int32_t TaskLibraryControl::Start(const std::string& name, std::function<void()>& body)
{
    return Create(name.c_str(), RunBody, &body);
}

}  // namespace testhost
