// What reaches a port driver's input callback.  Windows tests only.
#include "hostenv/ports/common/tests/win32/InputCollector.h"

#include <type_traits>
#include <utility>

#include "abi/portdriver.h"

namespace portdriver::testing {

using platform::win32::HeldSection;

// Records each input callback under one lock, and the test sets the pause and first-byte action
// and reads the records under the same lock. Receive copies the pause and the action out first,
// then sleeps and runs the action with the lock released, so the action may use the collector and
// other threads are not held up meanwhile.
static_assert(std::is_same_v<decltype(&InputCollector::Receive), InputCallbackFn>,
              "InputCollector::Receive is an input callback");

void SP_STDCALL InputCollector::Receive(void* userData, std::uint32_t byte)
{
    auto* self = static_cast<InputCollector*>(userData);
    DWORD pause = 0;
    std::function<void()> first;
    const CallbackFault* fault = nullptr;
    {
        HeldSection held(self->lock_);
        self->bytes_.push_back(static_cast<std::uint8_t>(byte & 0xFF));
        self->threads_.push_back(GetCurrentThreadId());
        if (self->afterClose_)
            ++self->callsAfterClose_;
        pause = self->pauseMs_;
        if (self->bytes_.size() == 1)
            first = self->onFirst_;
        const auto found = self->faults_.find(static_cast<std::uint8_t>(byte & 0xFF));
        if (found != self->faults_.end())
            fault = &found->second;
    }
    if (pause != 0)
        Sleep(pause);
    if (first)
        first();
    if (fault == nullptr)
        return;
    if (*fault == CallbackFault::EndThread)
        ExitThread(0);
    if (*fault == CallbackFault::RaiseException)
        RaiseException(kCallbackRaiseCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    volatile int* volatile nowhere = nullptr;  // read at run time, so the write really faults
    *nowhere = 1;                              // CallbackFault::AccessViolation
}

void InputCollector::FailOn(std::uint8_t byte, CallbackFault fault)
{
    HeldSection held(lock_);
    faults_[byte] = fault;
}

void InputCollector::OnFirst(std::function<void()> action)
{
    HeldSection held(lock_);
    onFirst_ = std::move(action);
}

void InputCollector::SetPause(DWORD ms)
{
    HeldSection held(lock_);
    pauseMs_ = ms;
}

void InputCollector::MarkClosed()
{
    HeldSection held(lock_);
    afterClose_ = true;
}

Bytes InputCollector::Received()
{
    HeldSection held(lock_);
    return bytes_;
}

bool InputCollector::AllOnOtherThreads(DWORD thread)
{
    HeldSection held(lock_);
    for (const DWORD id : threads_)
        if (id == thread)
            return false;
    // Also true when no call came at all, so a test should check that bytes arrived too.
    return true;
}

int InputCollector::CallsAfterClose()
{
    HeldSection held(lock_);
    return callsAfterClose_;
}

}  // namespace portdriver::testing
