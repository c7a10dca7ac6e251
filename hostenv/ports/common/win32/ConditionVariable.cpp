// A condition variable made of a critical section and an event per waiting thread (the
// protocol is in the header).  Windows code only.
#include "hostenv/ports/common/win32/ConditionVariable.h"

#include <algorithm>

namespace portdriver::win32 {

namespace {

// How often a waiter without an event of its own looks at its flag.
constexpr DWORD kPollMs = 5;

}  // namespace

ConditionVariable::~ConditionVariable()
{
    for (int i = 0; i < keptCount_; ++i)
        CloseHandle(kept_[i]);
}

HANDLE ConditionVariable::TakeEvent() noexcept
{
    if (keptCount_ != 0)
        return kept_[--keptCount_];
    return CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

void ConditionVariable::GiveBack(HANDLE event) noexcept
{
    if (event == nullptr)
        return;
    if (keptCount_ < kKeptEvents)
        kept_[keptCount_++] = event;
    else
        CloseHandle(event);
}

bool ConditionVariable::Wait(CriticalSection& lock, DWORD milliseconds, HANDLE ends) noexcept
{
    const HANDLE event = TakeEvent();
    Waiter self{event, false, waiters_};
    waiters_ = &self;
    // Whether the event may still be set: a WakeAll set it, and no wait took the signal.
    const auto giveBack = [&](DWORD lastResult) {
        if (self.Woken && self.Wake != nullptr && lastResult != WAIT_OBJECT_0)
            ResetEvent(event);
        if (self.Wake == nullptr && event != nullptr) {
            CloseHandle(event);  // its wait failed: not kept
            return;
        }
        GiveBack(event);
    };
    const DWORD start = GetTickCount();
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        const DWORD waited = GetTickCount() - start;
        if (milliseconds != INFINITE && waited >= milliseconds) {
            Unlink(self);
            giveBack(result);
            return false;
        }
        const DWORD left = milliseconds == INFINITE ? INFINITE : milliseconds - waited;
        lock.Leave();
        result = WAIT_TIMEOUT;
        bool ended = false;
        if (self.Wake != nullptr && ends != nullptr) {
            const HANDLE both[] = {self.Wake, ends};
            result = WaitForMultipleObjects(2, both, FALSE, left);
            ended = result == WAIT_OBJECT_0 + 1;
        } else if (self.Wake != nullptr) {
            result = WaitForSingleObject(self.Wake, left);
        } else if (ends != nullptr) {
            ended = WaitForSingleObject(ends, std::min(left, kPollMs)) == WAIT_OBJECT_0;
        } else {
            Sleep(std::min(left, kPollMs));
        }
        lock.Enter();
        if (self.Woken) {
            giveBack(result);
            return true;
        }
        if (ended) {
            Unlink(self);
            giveBack(result);
            return false;
        }
        // Not woken: the time is up (or a tick short of it), or the wait failed and this
        // waiter polls from now on.
        if (result == WAIT_FAILED)
            self.Wake = nullptr;
    }
}

void ConditionVariable::WakeAll() noexcept
{
    // The nodes live in the frames of their waiters, which cannot return before this call has
    // let the lock go.
    for (Waiter* waiter = waiters_; waiter != nullptr; waiter = waiter->Next) {
        waiter->Woken = true;
        if (waiter->Wake != nullptr)
            SetEvent(waiter->Wake);
    }
    waiters_ = nullptr;
}

void ConditionVariable::Unlink(Waiter& waiter) noexcept
{
    for (Waiter** link = &waiters_; *link != nullptr; link = &(*link)->Next) {
        if (*link == &waiter) {
            *link = waiter.Next;
            return;
        }
    }
}

}  // namespace portdriver::win32
