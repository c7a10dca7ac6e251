// The input callback of a two-way port.  Windows code only.
#include "hostenv/ports/common/win32/InputDelivery.h"

namespace portdriver::win32 {

void InputDelivery::SetCallback(InputCallbackFn code, void* userData)
{
    ScopedLock hold(lock_);
    if (closing_)
        return;
    // Code and data change in one hold of the lock, so Deliver never pairs a new callback with old
    // data.
    callback_ = code;
    userData_ = userData;
    if (code != nullptr)
        ready_.Set();
    else
        ready_.Reset();
}

void InputDelivery::BeginClose()
{
    ScopedLock hold(lock_);
    closing_ = true;
    callback_ = nullptr;
    ready_.Reset();
}

bool InputDelivery::Deliver(const std::uint8_t* bytes, std::size_t count, std::size_t& at)
{
    while (at < count) {
        // Taken anew for each byte, so that SetCallback and BeginClose can get in between two
        // bytes.
        ScopedLock hold(lock_);
        if (closing_)
            return false;
        if (callback_ == nullptr)
            return true;
        callback_(userData_, bytes[at]);
        // Counts only bytes handed over, so a later call resumes at the first one left.
        ++at;
    }
    return true;
}

}  // namespace portdriver::win32
