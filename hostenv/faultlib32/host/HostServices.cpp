// The host services of both trees over the platform layer: clock, thread and lock.
#include "hostenv/faultlib32/host/HostServices.h"

#include <cstdio>

#include "platform/Lock.h"
#include "platform/Platform.h"

namespace faultlib::host {

namespace {

class SystemLock final : public core::Lock {
public:
    void Acquire() noexcept override { lock_.Enter(); }
    void Release() noexcept override { lock_.Leave(); }

private:
    platform::Lock lock_;
};

}  // namespace

std::string LocalTimeText()
{
    const platform::LocalTime now = platform::LocalTimeNow();
    char text[96];  // room for any value the format could be given
    std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u.%03u", now.Year, now.Month, now.Day, now.Hour,
                  now.Minute, now.Second, now.Milliseconds);
    return text;
}

std::uint32_t TickCount() noexcept { return platform::TickCount(); }

std::uint32_t CurrentThreadId() noexcept { return platform::CurrentThreadId(); }

std::unique_ptr<core::Lock> MakeSystemLock() { return std::make_unique<SystemLock>(); }

}  // namespace faultlib::host
