// The operating-system thread of a created task.  Windows code only.
#include "hostenv/tasklib32/TaskThread.h"

#include "hostenv/tasklib32/Scheduler.h"
#include "hostenv/tasklib32/Win32Objects.h"

namespace tasklib32 {
namespace {

struct ThreadStart {
    Task* RunTask;
    HMODULE Library;
};

DWORD WINAPI TaskThreadMain(LPVOID parameter)
{
    const ThreadStart start = *static_cast<ThreadStart*>(parameter);
    delete static_cast<ThreadStart*>(parameter);
    TheScheduler().RunCreated(*start.RunTask);
    // The last reference may go here; FreeLibraryAndExitThread never returns into the library.
    FreeLibraryAndExitThread(start.Library, 0);
}

// A counted reference to this library.
HMODULE ReferenceThisLibrary()
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&TaskThreadMain),
                            &module))
        return nullptr;
    return module;
}

}  // namespace

bool StartTaskThread(Task& task, DWORD& threadId)
{
    const HMODULE library = ReferenceThisLibrary();
    if (library == nullptr)
        return false;
    auto* start = new (std::nothrow) ThreadStart{&task, library};
    if (start != nullptr) {
        KernelHandle thread(CreateThread(nullptr, 0, &TaskThreadMain, start, 0, &threadId));
        if (thread)
            return true;
        delete start;
    }
    FreeLibrary(library);
    return false;
}

}  // namespace tasklib32
