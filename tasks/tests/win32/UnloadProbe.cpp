// A library built on the task layer, for timing its unload: each export leaves a wait object
// with an idle thread behind, and the library's DllMain destroys it at FreeLibrary, under the
// loader lock, the way the driver's shut-down does.  The calling thread serves as the task of
// a scripted task library that lives inside this library.
#include <windows.h>

#include <cstdint>

#include "abi/Stdcall.h"
#include "tasks/TaskLibrary.h"
#include "tasks/WaitObject.h"
#include "tasks/WinWait.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"

namespace {

using tasks::testing::ScriptedTaskLibrary;

constexpr std::int32_t kTask = 1;

ScriptedTaskLibrary* gLib = nullptr;
tasks::tWaitObjectPtr gOwnObject;

ScriptedTaskLibrary& Lib()
{
    if (gLib == nullptr)
        gLib = new ScriptedTaskLibrary;
    gLib->BecomeTask(kTask);
    return *gLib;
}

DWORD LastSender()
{
    const auto sent = Lib().Sent();
    return sent.empty() ? 0 : sent.back().SenderThreadId;
}

}  // namespace

extern "C" {

// ProbeKeepSpareWaitObject: one task-aware wait, answered through a wait thread, which leaves
// that object as the spare; the wait thread's identifier (0: no wait thread answered).
std::uint32_t SP_STDCALL ProbeKeepSpareWaitObject()
{
    ScriptedTaskLibrary& lib = Lib();
    platform::win32::KernelHandle event(tasks::testing::NewEvent());
    const HANDLE handle = event.Get();
    tasks::testing::TestThread setter([&] {
        if (lib.AwaitTaskWaiting(kTask))
            SetEvent(handle);
    });
    if (tasks::WinWaitForMultipleObjects(1, &handle, 20000) != 0)
        return 0;
    setter.Join();
    return LastSender();
}

// ProbeKeepOwnWaitObject: a wait object outside the spare, answered and withdrawn, which the
// unload destroys the ordinary way (for comparison); its thread's identifier (0: failure).
std::uint32_t SP_STDCALL ProbeKeepOwnWaitObject()
{
    if (gOwnObject)
        return 0;
    Lib();
    gOwnObject = tasks::tWaitObject::Create();
    if (!gOwnObject)
        return 0;
    platform::win32::KernelHandle set(tasks::testing::NewEvent(true, true));
    const HANDLE handle = set.Get();
    SignalRec record{};
    const bool answered = gOwnObject->StartWait(1, &handle, -1) &&
                          FromBool8(tasks::TaskLib().WaitSignal(tasks::kWaitDoneSignal, &record, 20000));
    gOwnObject->CancelWait();
    return answered ? LastSender() : 0;
}

}  // extern "C"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // At process exit (reserved != null) nothing is destroyed, as in the driver.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        tasks::DestroySpareWaitObject();
        gOwnObject.reset();
        delete gLib;
    } else if (reason == DLL_PROCESS_DETACH) {
        (void)gOwnObject.release();  // not ended by the static destructors either
    }
    return TRUE;
}
