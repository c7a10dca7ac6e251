// Which thread of the process waits for which other thread inside a port driver, so that a
// wait that would close a circle is not made.  Windows code only.
//
// A Close (or a change of callback) waits for a call of the input callback under way on the
// port's reader thread, and for that reader to end.  A host whose callbacks close each other's
// ports (the callback of port A closes port B while the callback of port B closes port A)
// would make each reader wait for the other for ever.  Each such wait is first entered here:
// a wait for a thread that itself waits, directly or through others, for the caller is
// refused, and the caller goes on without it.  The registry is touched only on the way to a
// wait that blocks, never on a path that needs no system call.
#pragma once

#include <windows.h>

namespace portdriver::win32 {

// The calling thread's wait for `other`, for a scope.  Allowed() false: other waits for the
// caller already (a circle), and nothing was entered.  A registry that is full enters nothing
// and allows the wait.
class ThreadWait {
public:
    explicit ThreadWait(DWORD other) noexcept;
    ~ThreadWait();
    ThreadWait(const ThreadWait&) = delete;
    ThreadWait& operator=(const ThreadWait&) = delete;

    bool Allowed() const noexcept { return allowed_; }

private:
    int slot_ = -1;
    bool allowed_ = true;
};

}  // namespace portdriver::win32
