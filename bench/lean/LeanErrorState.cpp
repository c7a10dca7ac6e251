// The lean error library's per-thread state and entry routine.  Windows code only.
#include <windows.h>

#include "bench/lean/LeanErrorState.h"
#include "platform/DllRuntime.h"

namespace lean {
namespace {
DWORD gSlot = TLS_OUT_OF_INDEXES;
}

ThreadState& State()
{
    auto* state = static_cast<ThreadState*>(TlsGetValue(gSlot));
    if (state == nullptr) {
        state = static_cast<ThreadState*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ThreadState)));
        TlsSetValue(gSlot, state);
    }
    return *state;
}

}  // namespace lean

// DllMain (faultlib32.@): a slot for the threads' state, whose blocks go with their threads.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    using lean::gSlot;
    if (reason == DLL_PROCESS_ATTACH) {
        gSlot = TlsAlloc();
        return gSlot != TLS_OUT_OF_INDEXES;
    }
    if (reason == DLL_THREAD_DETACH || reason == DLL_PROCESS_DETACH) {
        if (void* state = TlsGetValue(gSlot))
            HeapFree(GetProcessHeap(), 0, state);
        TlsSetValue(gSlot, nullptr);
    }
    if (reason == DLL_THREAD_DETACH)
        platform::ReleaseThreadRuntime();
    if (reason == DLL_PROCESS_DETACH)
        TlsFree(gSlot);
    return TRUE;
}
