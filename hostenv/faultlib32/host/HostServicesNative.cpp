// Native half of the host services (tests and tools on the build machine): the C++ standard
// library only, no Windows.
#include "hostenv/faultlib32/host/HostServices.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace faultlib::host {

namespace {

class MutexLock final : public core::Lock {
public:
    void Acquire() noexcept override { mutex_.lock(); }
    void Release() noexcept override { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

}  // namespace

std::string LocalTimeText()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[96];  // room for any int the format could be given
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%03d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(millis));
    return text;
}

std::uint32_t TickCount() noexcept
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint32_t CurrentThreadId() noexcept
{
    // Small numbers in the order threads first ask, which reads better in a log than a hash.
    static std::atomic<std::uint32_t> next{1};
    thread_local const std::uint32_t id = next.fetch_add(1);
    return id;
}

std::unique_ptr<core::Lock> MakeSystemLock() { return std::make_unique<MutexLock>(); }

}  // namespace faultlib::host
