// Loading of the task library's control exports.
#include "tests/driver/TaskHost.h"

namespace testhost {
namespace {

void SP_STDCALL RunBody(void* body) { (*static_cast<std::function<void()>*>(body))(); }

template <class Fn>
void Resolve(HMODULE module, Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

bool TaskLibraryControl::Load()
{
    Module = LoadLibraryA("TASKLIB32.DLL");
    if (Module == nullptr)
        return false;
    namespace c = tasklib::control;
    Resolve(Module, Create, c::kTaskCreate);
    Resolve(Module, Join, c::kTaskJoin);
    Resolve(Module, PrintAllStacksCalls, c::kTaskGetPrintAllStacksCalls);
    Resolve(Module, RaiseIn, c::kTaskRaiseIn);
    Resolve(Module, RaiseCount, c::kTaskGetRaiseCount);
    Resolve(Module, GetTaskHandle, "GetTaskHandle");
    Resolve(Module, SetNoSwitchMode, c::kTaskSetNoSwitchMode);
    return Create && Join && PrintAllStacksCalls && RaiseIn && RaiseCount && GetTaskHandle && SetNoSwitchMode;
}

void TaskLibraryControl::Free()
{
    if (Module != nullptr)
        FreeLibrary(Module);
    Module = nullptr;
}

std::int32_t TaskLibraryControl::Start(const std::string& name, std::function<void()>& body)
{
    return Create(name.c_str(), RunBody, &body);
}

}  // namespace testhost
