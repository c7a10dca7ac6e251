// Native half of WakeEvent.h, for tests: a flag under a mutex with a condition variable.
#include "tasks/WakeEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tasks {
namespace {

struct NativeEvent {
    std::mutex Guard;
    std::condition_variable Changed;
    bool Set = false;
};

NativeEvent& Native(const std::atomic<void*>& object) { return *static_cast<NativeEvent*>(object.load(std::memory_order_acquire)); }

}  // namespace

tWakeEvent::~tWakeEvent() { delete static_cast<NativeEvent*>(Object.load()); }

bool tWakeEvent::Create()
{
    Object.store(new NativeEvent, std::memory_order_release);
    return true;
}

void tWakeEvent::Set()
{
    NativeEvent& event = Native(Object);
    std::lock_guard<std::mutex> lock(event.Guard);
    event.Set = true;
    event.Changed.notify_one();
}

bool tWakeEvent::Wait(std::int32_t timeout)
{
    NativeEvent& event = Native(Object);
    std::unique_lock<std::mutex> lock(event.Guard);
    auto isSet = [&] { return event.Set; };
    if (timeout < 0)
        event.Changed.wait(lock, isSet);
    else if (!event.Changed.wait_for(lock, std::chrono::milliseconds(timeout), isSet))
        return false;
    event.Set = false;
    return true;
}

}  // namespace tasks
