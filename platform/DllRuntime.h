// The statically linked C++ runtime inside a DLL that is loaded and freed many times.
//
// libstdc++ keeps each thread's exception state (the caught-exception stack and the count of
// exceptions in flight) in emulated thread-local storage, under a key that it allocates once
// and never frees, and it allocates an emergency exception pool that nothing frees: a DLL
// that carries the runtime inside loses a thread-local-storage slot and that memory at every
// FreeLibrary, until the process runs out of slots.  DllRuntimeWin32.cpp replaces the
// runtime's two accessors of that state (__cxa_get_globals and __cxa_get_globals_fast) with
// ones over a slot of the DLL's own, taken while the DLL loads and given back, with every
// thread's state and the emergency pool, when it is freed.  Every shipped DLL links it.
#pragma once

namespace platform {

// At DLL_THREAD_DETACH: the calling thread's exception state goes.  The DLL's entry routine
// calls it (a DLL that turns thread notifications off keeps each thread's few bytes until it
// is freed instead).
void ReleaseThreadRuntime() noexcept;

// At the very end of the unload, when no other code of the DLL runs any more: closes the
// semaphores of the runtime's static mutexes that are still open (DllRuntimeSemaphoresWin32.cpp).
void CloseRuntimeSemaphores() noexcept;

}  // namespace platform
