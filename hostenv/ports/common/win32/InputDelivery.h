// The host's input callback of a two-way port, and the promise that it is never called once
// closing has begun.  Windows code only.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "abi/portdriver.h"
#include "hostenv/ports/common/win32/ConditionVariable.h"
#include "hostenv/ports/common/win32/Event.h"
#include "hostenv/ports/common/win32/Win32Objects.h"

namespace portdriver::win32 {

// What became of one call of a host's input callback.
struct InputCallOutcome {
    bool Raised = false;        // a structured exception (or a C++ exception) left the callback
    std::uint32_t Code = 0;     // the structured exception's code; 0 for a C++ exception
    std::uintptr_t Address = 0; // where it was raised
};

// Calls the host's callback with one byte on the calling thread, under the structured-exception
// guard: whatever leaves the callback ends here, so a port driver's reader thread survives a
// host whose callback raises or faults.  The byte counts as taken either way.
InputCallOutcome CallInputCallback(InputCallbackFn code, void* userData, std::uint8_t byte) noexcept;

// Reports, through the error library and under a guard of its own, that the callback that
// label's port called raised (outcome): code kInputCallbackFaultCode, the exception's code
// and address in the text.  Made once per callback, on the thread that called it.
void ReportCallbackRaised(const char* label, const InputCallOutcome& outcome) noexcept;

// The callback is called with no lock held (the host's code may take its time, raise, print,
// or close the port from inside), one call at a time: a delivery counts itself as under way
// while it calls.  BeginClose and SetCallback wait until a call under way on another thread
// has ended, so once BeginClose has returned the callback is never called again, and once
// SetCallback has returned the callback it replaced is not running; from inside the callback
// (the host closing the port or changing the callback on the reader's own thread) they do not
// wait for that call, which is the caller's own.  Nor do they wait for a call whose thread
// itself waits for the caller (ThreadWaits: two ports whose callbacks close each other): that
// call may still be running when they return, and ends without another.  A call whose thread
// ends inside it (ExitThread, a host's filter that ends the thread) is over when the thread
// has ended.  A callback that raises (or whose thread ended inside it) loses that byte and
// gets no more input: it is dropped as if the host had set none, reported once
// (ReportCallbackRaised), and the bytes after wait for a callback that the host sets again.
// A reader waits for Ready before it reads, so that bytes that come while no callback is
// installed wait where they are.
class InputDelivery {
public:
    InputDelivery() noexcept = default;
    InputDelivery(const InputDelivery&) = delete;
    InputDelivery& operator=(const InputDelivery&) = delete;

    bool Valid() const noexcept { return ready_.Valid(); }
    // The port's name in the report of a raising callback ("COM1"), cut to 31 bytes.
    void SetLabel(const char* label) noexcept;
    // Installs the callback (null code: none); ignored once closing has begun.
    void SetCallback(InputCallbackFn code, void* userData);
    // No callback from now on.
    void BeginClose();
    // Hands the bytes [at, count) to the callback one by one, advancing at; stops early while
    // no callback is installed (true) and once closing has begun (false).
    bool Deliver(const std::uint8_t* bytes, std::size_t count, std::size_t& at);
    // Set while a callback is installed.
    HANDLE Ready() const noexcept { return ready_.Get(); }

private:
    // Inside a hold of lock_: waits until no call is under way on another thread; false, with
    // that call still under way, when its thread waits for this one.
    bool WaitForOtherCaller();
    // Inside a hold of lock_: no callback from now on, until the host sets one.
    void DropCallback() noexcept;
    // Inside a hold of lock_: the calling thread's call is under way.
    void NoteCaller(DWORD self) noexcept;

    CriticalSection lock_;
    InputCallbackFn callback_ = nullptr;
    void* userData_ = nullptr;
    bool closing_ = false;
    char label_[32] = "Port";
    DWORD caller_ = 0;           // the thread of the call under way; 0 when none is
    KernelHandle callerThread_;  // the latest caller's thread, signalled once it has ended
    DWORD callerThreadId_ = 0;   // whose handle callerThread_ is; 0 when none
    ConditionVariable callEnded_;  // woken when a call ends
    Event ready_{Event::Kind::Manual};
};

}  // namespace portdriver::win32
