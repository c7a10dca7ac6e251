// A short-held lock between threads, for platform-free code: a critical section on Windows, a
// mutex natively.  Held for a few instructions, never across a wait or a call into another
// library.  Its state lives in the object itself (no allocation), and LockScope holds it for a
// scope.
#pragma once

namespace platform {

class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Enter();
    void Leave();

private:
    // Room for the system's lock (a CRITICAL_SECTION is 24 bytes on i386, a std::mutex at most
    // 40 on the native builds); LockWin32.cpp and LockPosix.cpp check that it fits.
    alignas(8) unsigned char State[48];
};

class LockScope {
public:
    explicit LockScope(Lock& lock) : Held(lock) { Held.Enter(); }
    ~LockScope() { Held.Leave(); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;

private:
    Lock& Held;
};

}  // namespace platform
