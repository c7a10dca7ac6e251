// The host libraries held for the probe's whole run.
#include "tests/leaks/ResidentLibraries.h"

#include "abi/cfgstore.h"
#include "abi/modreg.h"

namespace leaks {

namespace {

// The parameter library imports the error library, so the error library comes first.
const char* const kHostLibraries[] = {"faultlib32.dll", "TASKLIB32.DLL", cfgstore::kLibraryName, modreg::kLibraryName};
// The index serves both kHostLibraries and libraries_, which Load fills place by place. It has to
// follow TASKLIB32.DLL if the list is reordered.
constexpr std::size_t kTaskLibrary = 1;

// The name the probe's thread has as a task.
constexpr const char* kTaskName = "leakprobe host";

}  // namespace

ResidentLibraries::~ResidentLibraries()
{
    // The destructor's body runs before the members are destroyed, so the function is called while
    // libraries_ still has its holds.
    if (leaveTask_ != nullptr)
        leaveTask_();
}

bool ResidentLibraries::Load(std::string* error)
{
    static_assert(sizeof kHostLibraries / sizeof kHostLibraries[0] == std::tuple_size<decltype(libraries_)>::value,
                  "one hold per host library");
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        if (!libraries_[i].Load(kHostLibraries[i], error)) {
            // The loop also reaches the entry that failed and those after it, so Free has to
            // accept a hold with nothing loaded.
            for (LoadedLibrary& library : libraries_)
                library.Free();
            return false;
        }
    }
    return true;
}

bool ResidentLibraries::AdoptCallingThread(std::string* error)
{
    namespace control = tasklib::control;
    const LoadedLibrary& tasks = libraries_[kTaskLibrary];
    control::TaskAdoptThreadFn adopt = nullptr;
    control::TaskLeaveThreadFn leave = nullptr;
    control::TaskGetSwitchCountFn switchCount = nullptr;
    if (!tasks.Resolve(control::kTaskAdoptThread, &adopt, error) ||
        !tasks.Resolve(control::kTaskLeaveThread, &leave, error) ||
        !tasks.Resolve(control::kTaskGetSwitchCount, &switchCount, error))
        return false;
    if (adopt(kTaskName) == 0) {
        *error = std::string(kHostLibraries[kTaskLibrary]) + " did not make the probe's thread a task (" +
                 control::kTaskAdoptThread + " answered 0)";
        return false;
    }
    // Both pointers are stored only once all three exports are found and the adoption has
    // succeeded. A first call that fails leaves them null, and the destructor then has no task to
    // leave.
    leaveTask_ = leave;
    switchCount_ = switchCount;
    return true;
}

std::string ResidentLibraries::Names()
{
    std::string names;
    for (const char* name : kHostLibraries)
        names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

}  // namespace leaks
