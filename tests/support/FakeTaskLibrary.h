// A scripted task library for white-box tests: the current task, the task records and what
// happens during a signal wait are the test's to set; every call is kept.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "abi/tasklib32.h"
#include "tests/support/ScriptedRaises.h"

namespace testing_support {

struct SentSignal {
    std::int32_t Task, Code, Data1, Data2, Data3;
};

struct SignalWait {
    std::int32_t Code;
    std::int32_t Timeout;
};

class FakeTaskLibrary {
public:
    // Installs itself as the driver's task library for the object's lifetime.
    explicit FakeTaskLibrary(bool exportsIsInTrustedThread = true);
    ~FakeTaskLibrary();
    FakeTaskLibrary(const FakeTaskLibrary&) = delete;
    FakeTaskLibrary& operator=(const FakeTaskLibrary&) = delete;

    // Adds a defined task record.
    void AddTask(std::int32_t handle, const std::string& name, std::uint32_t threadId = 0);

    std::int32_t Current = 1;          // GetTaskHandle
    bool Trusted = true;               // IsInTrustedThread, on TrustedThread only (0: any thread)
    std::uint32_t TrustedThread = 0;
    std::map<std::int32_t, TaskInfo> Infos;
    // Runs inside WaitSignal; answers its result.  Default: a time-out (word 2 := 1).
    std::function<bool(std::int32_t code, SignalRec& record, std::int32_t timeout)> OnWait;
    std::vector<SignalWait> Waits;
    std::set<std::int32_t> Unreachable;  // SendSignal to these answers false
    std::vector<SentSignal> Sent;
    std::uint32_t SystemSleep = 10;
    void* SignalExists = nullptr;
    bool NoSwitch = false;
    bool InitializeFinalize = false;
    int PrintAllStacksCalls = 0;
    std::vector<std::vector<std::int32_t>> Removed;  // RemoveSignals filters (task, code)
    // Raising functions, by name, before they act ("SendSignal after": once the signal is
    // sent; a WaitSignal that raises after its work is an OnWait that throws).
    ScriptedRaises Raises;

    static FakeTaskLibrary* Installed;
};

}  // namespace testing_support
