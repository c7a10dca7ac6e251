// TASKLIB32.DLL loaded at run time.  Windows tests only.
#include "hostenv/tasklib32/tests/LoadedTaskLib.h"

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

namespace {

// Looks up one export and stores it in fn, which also deduces the pointer type. A failed lookup
// leaves fn null and adds the name to missing. Passing null for missing marks the export as
// optional.
template <class Fn>
void Bind(HMODULE module, const char* name, Fn& fn, std::vector<std::string>* missing)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (fn == nullptr && missing != nullptr)
        missing->push_back(name);
}

}  // namespace

LoadedTaskLib::LoadedTaskLib(const std::string& file) : module_(LoadLibraryA(file.c_str()))
{
    // Without a module there is nothing to look up, so Missing gets this one entry instead of one
    // per export, and the pointers keep their null initial values.
    if (module_ == nullptr) {
        Missing.push_back(file + " does not load (system error " + std::to_string(GetLastError()) + ")");
        return;
    }
    auto* m = &Missing;
    Bind(module_, "GetTaskHandle", Lib.GetTaskHandle, m);
    Bind(module_, "GetTaskInfo", Lib.GetTaskInfo, m);
    Bind(module_, "WaitSignal", Lib.WaitSignal, m);
    Bind(module_, "SendSignal", Lib.SendSignal, m);
    Bind(module_, "RemoveSignals", Lib.RemoveSignals, m);
    Bind(module_, "GetSystemSleepTime", Lib.GetSystemSleepTime, m);
    Bind(module_, "GetSignalExistsHandle", Lib.GetSignalExistsHandle, m);
    Bind(module_, "GetNoSwitchMode", Lib.GetNoSwitchMode, m);
    Bind(module_, "IsInitializeFinalize", Lib.IsInitializeFinalize, m);
    Bind(module_, "PrintAllStacks", Lib.PrintAllStacks, m);
    // Null instead of m: a library without this export still counts as complete, so callers must
    // test this pointer before using it.
    Bind(module_, "IsInTrustedThread", Lib.IsInTrustedThread, nullptr);
    Bind(module_, control::kTaskCreate, Ctl.TaskCreate, m);
    Bind(module_, control::kTaskAdoptThread, Ctl.TaskAdoptThread, m);
    Bind(module_, control::kTaskLeaveThread, Ctl.TaskLeaveThread, m);
    Bind(module_, control::kTaskYield, Ctl.TaskYield, m);
    Bind(module_, control::kTaskJoin, Ctl.TaskJoin, m);
    Bind(module_, control::kTaskSetSystemSleepTime, Ctl.TaskSetSystemSleepTime, m);
    Bind(module_, control::kTaskSetNoSwitchMode, Ctl.TaskSetNoSwitchMode, m);
    Bind(module_, control::kTaskSetInitializeFinalize, Ctl.TaskSetInitializeFinalize, m);
    Bind(module_, control::kTaskGetPrintAllStacksCalls, Ctl.TaskGetPrintAllStacksCalls, m);
    Bind(module_, control::kTaskGetRunningTask, Ctl.TaskGetRunningTask, m);
    Bind(module_, control::kTaskGetSwitchCount, Ctl.TaskGetSwitchCount, m);
    Bind(module_, control::kTaskRaiseIn, Ctl.TaskRaiseIn, m);
    Bind(module_, control::kTaskGetRaiseCount, Ctl.TaskGetRaiseCount, m);
}

// Unloading ends the life of the addresses in Lib and Ctl, so a copied pointer must not be called
// after this object is gone, unless something else keeps the library loaded.
LoadedTaskLib::~LoadedTaskLib()
{
    if (module_ != nullptr)
        FreeLibrary(module_);
}

}  // namespace tasklib::testing
