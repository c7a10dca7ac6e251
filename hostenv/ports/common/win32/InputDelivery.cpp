// The input callback of a two-way port.  Windows code only.
#include "hostenv/ports/common/win32/InputDelivery.h"

#include <cstdio>
#include <cstring>

#include "hostenv/ports/common/win32/FailureReport.h"
#include "hostenv/ports/common/win32/ThreadWaits.h"
#include "platform/SehGuard.h"

namespace portdriver::win32 {
namespace {

struct InputCall {
    InputCallbackFn Code;
    void* UserData;
    std::uint8_t Byte;
    bool Threw;
};

void RunInputCall(void* context) noexcept
{
    auto* call = static_cast<InputCall*>(context);
    try {
        call->Code(call->UserData, call->Byte);
    } catch (...) {
        call->Threw = true;
    }
}

}  // namespace

InputCallOutcome CallInputCallback(InputCallbackFn code, void* userData, std::uint8_t byte) noexcept
{
    InputCall call{code, userData, byte, false};
    platform::SehRecord record;
    InputCallOutcome outcome;
    if (!platform::RunSehGuarded(RunInputCall, &call, &record)) {
        outcome.Raised = true;
        outcome.Code = record.Code;
        outcome.Address = record.Address;
    } else if (call.Threw) {
        outcome.Raised = true;
    }
    return outcome;
}

void InputDelivery::SetLabel(const char* label) noexcept
{
    HeldSection hold(lock_);
    std::snprintf(label_, sizeof label_, "%s", label);
}

bool InputDelivery::WaitForOtherCaller()
{
    const DWORD self = GetCurrentThreadId();
    while (caller_ != 0 && caller_ != self) {
        const DWORD caller = caller_;
        const ThreadWait wait(caller);
        if (!wait.Allowed())
            return false;  // that caller waits for this thread: the host's callbacks close each other
        if (!callEnded_.Wait(lock_, INFINITE, callerThread_.Get()) && caller_ == caller) {
            // The caller's thread ended inside the callback (ExitThread, or a host's filter that
            // ended it): that call is over, and nothing is delivered to that callback again.
            caller_ = 0;
            DropCallback();
        }
    }
    return true;
}

void InputDelivery::DropCallback() noexcept
{
    callback_ = nullptr;
    userData_ = nullptr;
    ready_.Reset();
}

void InputDelivery::NoteCaller(DWORD self) noexcept
{
    caller_ = self;
    if (callerThreadId_ == self)
        return;
    HANDLE thread = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, SYNCHRONIZE, FALSE, 0))
        thread = nullptr;
    callerThread_.Reset(thread);
    callerThreadId_ = thread != nullptr ? self : 0;
}

void InputDelivery::SetCallback(InputCallbackFn code, void* userData)
{
    HeldSection hold(lock_);
    if (closing_)
        return;
    callback_ = code;
    userData_ = userData;
    if (code != nullptr)
        ready_.Set();
    else
        ready_.Reset();
    WaitForOtherCaller();
}

void InputDelivery::BeginClose()
{
    HeldSection hold(lock_);
    closing_ = true;
    DropCallback();
    WaitForOtherCaller();
}

bool InputDelivery::Deliver(const std::uint8_t* bytes, std::size_t count, std::size_t& at)
{
    const DWORD self = GetCurrentThreadId();
    while (at < count) {
        InputCallbackFn code = nullptr;
        void* userData = nullptr;
        char label[sizeof label_];
        {
            HeldSection hold(lock_);
            if (!WaitForOtherCaller())
                return !closing_;
            if (closing_)
                return false;
            if (callback_ == nullptr)
                return true;
            code = callback_;
            userData = userData_;
            std::memcpy(label, label_, sizeof label);
            NoteCaller(self);
        }
        const InputCallOutcome outcome = CallInputCallback(code, userData, bytes[at]);
        ++at;
        bool dropped = false;
        {
            HeldSection hold(lock_);
            caller_ = 0;
            callEnded_.WakeAll();
            // A callback that raised gets no more input; one that the host has set meanwhile
            // (from inside, or on another thread) is not touched.
            if (outcome.Raised && callback_ == code && userData_ == userData) {
                DropCallback();
                dropped = true;
            }
        }
        if (dropped)
            ReportCallbackRaised(label, outcome);
    }
    return true;
}

void ReportCallbackRaised(const char* label, const InputCallOutcome& outcome) noexcept
{
    char text[160];
    if (outcome.Code != 0)
        std::snprintf(text, sizeof text,
                      "%s: the input callback raised exception 0x%08lX at 0x%08lX; no more input is delivered to it",
                      label, static_cast<unsigned long>(outcome.Code), static_cast<unsigned long>(outcome.Address));
    else
        std::snprintf(text, sizeof text, "%s: the input callback threw; no more input is delivered to it", label);
    // The error library is the host's: what it raises ends here, on a reader thread that no
    // caller of the port drivers' exports could catch it on.
    platform::SehRecord ignored;
    platform::SehGuarded([&text] { ReportToErrorLibrary(kInputCallbackFaultCode, text, 0); }, &ignored);
}

}  // namespace portdriver::win32
