// A lock for a few instructions in one interlocked word: taking it when it is free and letting
// it go are one atomic operation each, with no call of the system or of another library.  For
// the locks that every call of the driver takes (the device table's), where a critical section
// costs two library calls per hold.  Platform-free.
//
// Only for stretches that are short and never wait: no wait, no call into another library, no
// lock taken inside that another holder could hold while it asks for this one; not recursive.
// A thread that finds it held spins a little (the holder is running on another processor and
// about to let go), then yields its time slice, and then sleeps a millisecond at a time, so that
// a holder that the system has put aside (on one processor, or behind a thread of higher
// priority) gets to run and let go.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {

// Tells the processor that this is a spin (the pause instruction, a no-op on processors before
// it), so that it spends less power and lets the other thread of its core run.
inline void CpuRelax() noexcept
{
#if defined(__i386__) || defined(__x86_64__)
    __asm__ __volatile__("pause" ::: "memory");
#endif
}

class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Enter() noexcept
    {
        if (!Held.exchange(true, std::memory_order_acquire))
            return;
        EnterWhenLetGo();
    }
    void Leave() noexcept { Held.store(false, std::memory_order_release); }

    // How often a thread that finds the lock held looks again before it yields, and yields
    // before it sleeps.
    static constexpr std::uint32_t kSpins = 64;
    static constexpr std::uint32_t kYields = 16;

private:
    void EnterWhenLetGo() noexcept;

    std::atomic<bool> Held{false};
};

class SpinLockScope {
public:
    explicit SpinLockScope(SpinLock& lock) noexcept : Held(lock) { Held.Enter(); }
    ~SpinLockScope() { Held.Leave(); }
    SpinLockScope(const SpinLockScope&) = delete;
    SpinLockScope& operator=(const SpinLockScope&) = delete;

private:
    SpinLock& Held;
};

}  // namespace platform
