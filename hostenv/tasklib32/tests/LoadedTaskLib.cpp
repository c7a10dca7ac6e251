// TASKLIB32.DLL loaded at run time.  Windows tests only.
#include "hostenv/tasklib32/tests/LoadedTaskLib.h"

#include "hostenv/common/win32/ExportLookup.h"

namespace tasklib::testing {

// Loads the task library into the test process and turns its exports into callable function
// pointers. The constructor loads the file and looks up each export by name, filling Lib and Ctl,
// while failures collect in Missing as text. Complete() rests on that list, so a test should check
// it before calling through the pointers. The two tables pair names with ordinals and take no part
// in the binding.
const ExportName kInterfaceExports[11] = {
    {"GetTaskHandle", 1},         {"GetTaskInfo", 2},     {"WaitSignal", 3},
    {"SendSignal", 4},            {"RemoveSignals", 5},   {"GetSystemSleepTime", 6},
    {"GetSignalExistsHandle", 7}, {"GetNoSwitchMode", 8}, {"IsInitializeFinalize", 9},
    {"PrintAllStacks", 10},       {"IsInTrustedThread", 11},
};

const ExportName kControlExports[13] = {
    {control::kTaskCreate, 100},
    {control::kTaskAdoptThread, 101},
    {control::kTaskLeaveThread, 102},
    {control::kTaskYield, 103},
    {control::kTaskJoin, 104},
    {control::kTaskSetSystemSleepTime, 105},
    {control::kTaskSetNoSwitchMode, 106},
    {control::kTaskSetInitializeFinalize, 107},
    {control::kTaskGetPrintAllStacksCalls, 108},
    {control::kTaskGetRunningTask, 109},
    {control::kTaskGetSwitchCount, 110},
    {control::kTaskRaiseIn, 111},
    {control::kTaskGetRaiseCount, 112},
};

std::string NoTrustedVariantPath()
{
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    folder.erase(folder.find_last_of("\\/") + 1);
    return folder + "notrusted\\" + kLibraryName;
}

using hostenv::win32::ResolveExport;

LoadedTaskLib::LoadedTaskLib(const std::string& file) : module_(LoadLibraryA(file.c_str()))
{
    if (module_ == nullptr) {
        Missing.push_back(file + " does not load (system error " + std::to_string(GetLastError()) + ")");
        return;
    }
    auto* m = &Missing;
    ResolveExport(module_, "GetTaskHandle", Lib.GetTaskHandle, m);
    ResolveExport(module_, "GetTaskInfo", Lib.GetTaskInfo, m);
    ResolveExport(module_, "WaitSignal", Lib.WaitSignal, m);
    ResolveExport(module_, "SendSignal", Lib.SendSignal, m);
    ResolveExport(module_, "RemoveSignals", Lib.RemoveSignals, m);
    ResolveExport(module_, "GetSystemSleepTime", Lib.GetSystemSleepTime, m);
    ResolveExport(module_, "GetSignalExistsHandle", Lib.GetSignalExistsHandle, m);
    ResolveExport(module_, "GetNoSwitchMode", Lib.GetNoSwitchMode, m);
    ResolveExport(module_, "IsInitializeFinalize", Lib.IsInitializeFinalize, m);
    ResolveExport(module_, "PrintAllStacks", Lib.PrintAllStacks, m);
    ResolveExport(module_, "IsInTrustedThread", Lib.IsInTrustedThread, nullptr);
    ResolveExport(module_, control::kTaskCreate, Ctl.TaskCreate, m);
    ResolveExport(module_, control::kTaskAdoptThread, Ctl.TaskAdoptThread, m);
    ResolveExport(module_, control::kTaskLeaveThread, Ctl.TaskLeaveThread, m);
    ResolveExport(module_, control::kTaskYield, Ctl.TaskYield, m);
    ResolveExport(module_, control::kTaskJoin, Ctl.TaskJoin, m);
    ResolveExport(module_, control::kTaskSetSystemSleepTime, Ctl.TaskSetSystemSleepTime, m);
    ResolveExport(module_, control::kTaskSetNoSwitchMode, Ctl.TaskSetNoSwitchMode, m);
    ResolveExport(module_, control::kTaskSetInitializeFinalize, Ctl.TaskSetInitializeFinalize, m);
    ResolveExport(module_, control::kTaskGetPrintAllStacksCalls, Ctl.TaskGetPrintAllStacksCalls, m);
    ResolveExport(module_, control::kTaskGetRunningTask, Ctl.TaskGetRunningTask, m);
    ResolveExport(module_, control::kTaskGetSwitchCount, Ctl.TaskGetSwitchCount, m);
    ResolveExport(module_, control::kTaskRaiseIn, Ctl.TaskRaiseIn, m);
    ResolveExport(module_, control::kTaskGetRaiseCount, Ctl.TaskGetRaiseCount, m);
}

// Unloading ends the life of the addresses in Lib and Ctl, so a copied pointer must not be called
// after this object is gone, unless something else keeps the library loaded.
LoadedTaskLib::~LoadedTaskLib()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

}  // namespace tasklib::testing
