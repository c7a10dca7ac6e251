// A thread of the port driver that keeps the DLL loaded while it runs.  Windows code only.
#include "hostenv/ports/common/win32/WorkerThread.h"

#include <memory>
#include <new>

#include "hostenv/ports/common/win32/ThreadWaits.h"

namespace portdriver::win32 {

namespace {

struct ThreadStart {
    std::function<void()> Body;
    HANDLE Finished;
    HMODULE Module;
};

DWORD WINAPI ThreadMain(void* parameter)
{
    auto* start = static_cast<ThreadStart*>(parameter);
    const HMODULE module = start->Module;
    try {
        start->Body();
    } catch (...) {
        // Nothing may leave a thread of this DLL; the port only stops working.
    }
    SetEvent(start->Finished);
    delete start;
    FreeLibraryAndExitThread(module, 0);
}

}  // namespace

bool WorkerThread::Start(std::function<void()> body)
{
    if (started_ || !finished_.Valid())
        return false;
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadMain), &module))
        return false;
    auto* start = new (std::nothrow) ThreadStart{std::move(body), finished_.Get(), module};
    if (start == nullptr) {
        FreeLibrary(module);
        return false;
    }
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, kPortThreadStack, ThreadMain, start, STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
    if (thread == nullptr) {
        delete start;
        FreeLibrary(module);
        return false;
    }
    thread_.Reset(thread);
    id_ = id;
    started_ = true;
    return true;
}

void WorkerThread::Join() const noexcept
{
    if (!started_ || IsCurrent())
        return;
    // A thread that waits for the caller (inside a host's callback that closes the caller's
    // port) is not waited for: it ends by itself once the caller has gone on.
    const ThreadWait wait(id_);
    if (!wait.Allowed())
        return;
    // The thread handle as well: a thread ended inside the host's callback (ExitThread, or a
    // host's filter that ends it) never sets the finished event.
    const HANDLE ends[] = {finished_.Get(), thread_.Get()};
    WaitForMultipleObjects(2, ends, FALSE, INFINITE);
}

}  // namespace portdriver::win32
