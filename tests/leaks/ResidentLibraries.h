// The host libraries a host environment loads once and keeps for its whole run: the error
// library, the task library, the parameter library and the module registry.  With them held,
// a driver that is loaded and freed again and again finds them already there at each load and
// leaves them behind at each unload, so whatever they keep per load stays in the process.
// Windows code only.
#pragma once

#include <array>
#include <string>

#include "hostenv/tasklib32/TaskControl.h"
#include "tests/leaks/LoadedLibrary.h"

namespace leaks {

class ResidentLibraries {
public:
    ResidentLibraries() = default;
    // The calling thread leaves its task, if it became one, before the libraries go.
    ~ResidentLibraries();
    ResidentLibraries(const ResidentLibraries&) = delete;
    ResidentLibraries& operator=(const ResidentLibraries&) = delete;

    // Loads them in the order a host does (each one's own imports first), by name from the
    // probe's folder; false with *error naming the one that does not load (the ones loaded
    // before it are freed again).
    bool Load(std::string* error);

    // After Load: the calling thread becomes a task of the task library (TaskAdoptThread), as
    // a host environment's threads are, until the owner ends; false with *error when the
    // library lacks the export or refuses.
    bool AdoptCallingThread(std::string* error);
    // After AdoptCallingThread: the task library's count of hand-overs of its baton.
    tasklib::control::TaskGetSwitchCountFn SwitchCount() const noexcept { return switchCount_; }

    // "faultlib32.dll, TASKLIB32.DLL, CFGSTORE.DLL, MODREG.DLL"
    static std::string Names();

private:
    std::array<LoadedLibrary, 4> libraries_;
    tasklib::control::TaskLeaveThreadFn leaveTask_ = nullptr;  // set while the calling thread is a task
    tasklib::control::TaskGetSwitchCountFn switchCount_ = nullptr;
};

}  // namespace leaks
