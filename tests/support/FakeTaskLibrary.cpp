// The scripted task library's functions, bound to the one installed instance.
#include "tests/support/FakeTaskLibrary.h"

#include <cstring>

#include "abi/PString.h"
#include "platform/Platform.h"
#include "tasks/TaskLibrary.h"

namespace testing_support {

// The task library's functions are plain function pointers in a table, so they reach the test's
// settings through this pointer, valid only while an instance lives. Functions that can raise
// consult the script first, so a raise there leaves the call unrecorded.
FakeTaskLibrary* FakeTaskLibrary::Installed = nullptr;

namespace {

FakeTaskLibrary& Lib() { return *FakeTaskLibrary::Installed; }

std::int32_t SP_STDCALL GetHandle()
{
    Lib().Raises.At("GetTaskHandle");
    return Lib().Current;
}
TaskInfo* SP_STDCALL GetInfo(std::int32_t task)
{
    Lib().Raises.At("GetTaskInfo");
    // An unknown handle answers null. A found record is handed out by address, so changes made
    // through it stay in the map, where later calls see them.
    auto it = Lib().Infos.find(task);
    return it == Lib().Infos.end() ? nullptr : &it->second;
}
Bool8 SP_STDCALL Wait(std::int32_t code, SignalRec* record, std::int32_t timeout)
{
    Lib().Raises.At("WaitSignal");
    // Kept before OnWait runs, so a wait whose handler throws is still on the list.
    Lib().Waits.push_back({code, timeout});
    if (Lib().OnWait)
        return ToBool8(Lib().OnWait(code, *record, timeout));
    record->Word2 = 1;
    return 0;
}
Bool8 SP_STDCALL Send(std::int32_t task, std::int32_t code, std::int32_t d1, std::int32_t d2, std::int32_t d3)
{
    Lib().Raises.At("SendSignal");
    Lib().Sent.push_back({task, code, d1, d2, d3});
    // The second chance to raise, with the signal already in Sent: the caller sees a failure
    // although the send took place.
    Lib().Raises.At("SendSignal after");
    return ToBool8(Lib().Unreachable.count(task) == 0);
}
void SP_STDCALL Remove(const std::int32_t* filter, std::int32_t)
{
    Lib().Raises.At("RemoveSignals");
    // Reads two entries whatever count is passed, so the filter must hold at least a task and a
    // code.
    Lib().Removed.push_back({filter[0], filter[1]});
}
std::uint32_t SP_STDCALL SleepTime()
{
    Lib().Raises.At("GetSystemSleepTime");
    return Lib().SystemSleep;
}
void* SP_STDCALL SignalExists() { return Lib().SignalExists; }
Bool8 SP_STDCALL NoSwitch() { return ToBool8(Lib().NoSwitch); }
Bool8 SP_STDCALL InitFinal() { return ToBool8(Lib().InitializeFinalize); }
void SP_STDCALL PrintStacks() { ++Lib().PrintAllStacksCalls; }
Bool8 SP_STDCALL Trusted()
{
    Lib().Raises.At("IsInTrustedThread");
    const FakeTaskLibrary& lib = Lib();
    // With TrustedThread 0 the flag alone decides; otherwise the calling thread must match as
    // well.
    return ToBool8(lib.Trusted && (lib.TrustedThread == 0 || lib.TrustedThread == platform::CurrentThreadId()));
}

const tasks::TaskLibraryApi kWithTrusted = {GetHandle, GetInfo,   Wait,      Send,        Remove,     SleepTime,
                                            SignalExists, NoSwitch, InitFinal, PrintStacks, Trusted};
// The null last entry stands for a library that lacks the IsInTrustedThread export.
const tasks::TaskLibraryApi kWithoutTrusted = {GetHandle, GetInfo,   Wait,      Send,        Remove,    SleepTime,
                                               SignalExists, NoSwitch, InitFinal, PrintStacks, nullptr};

}  // namespace

FakeTaskLibrary::FakeTaskLibrary(bool exportsIsInTrustedThread)
{
    // Set first, because the table's functions use it as soon as they can be called.
    Installed = this;
    tasks::SetTaskLibrary(exportsIsInTrustedThread ? &kWithTrusted : &kWithoutTrusted);
}

FakeTaskLibrary::~FakeTaskLibrary()
{
    tasks::SetTaskLibrary(nullptr);
    Installed = nullptr;
}

void FakeTaskLibrary::AddTask(std::int32_t handle, const std::string& name, std::uint32_t threadId)
{
    TaskInfo info{};
    info.Defined = 1;
    // One byte of the field is taken by the length, hence the limit of its size less one.
    StorePString(info.Name, name, sizeof info.Name - 1);
    info.ThreadId = threadId;
    // Adding a handle again replaces its record.
    Infos[handle] = info;
}

}  // namespace testing_support
