// The input callback of a two-way port.  Windows code only.
#include "hostenv/ports/common/win32/InputDelivery.h"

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

void InputDelivery::WaitForOtherCaller()
{
    const DWORD self = GetCurrentThreadId();
    while (caller_ != 0 && caller_ != self)
        callEnded_.Wait(lock_, INFINITE);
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
    callback_ = nullptr;
    ready_.Reset();
    WaitForOtherCaller();
}

bool InputDelivery::Deliver(const std::uint8_t* bytes, std::size_t count, std::size_t& at)
{
    const DWORD self = GetCurrentThreadId();
    while (at < count) {
        InputCallbackFn code = nullptr;
        void* userData = nullptr;
        {
            HeldSection hold(lock_);
            WaitForOtherCaller();
            if (closing_)
                return false;
            if (callback_ == nullptr)
                return true;
            code = callback_;
            userData = userData_;
            caller_ = self;
        }
        CallInputCallback(code, userData, bytes[at]);
        ++at;
        HeldSection hold(lock_);
        caller_ = 0;
        callEnded_.WakeAll();
    }
    return true;
}

}  // namespace portdriver::win32
