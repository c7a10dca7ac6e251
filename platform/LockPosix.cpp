// Native half of Lock.h: a std::mutex kept inside the object.
#include "platform/Lock.h"

#include <mutex>
#include <new>

namespace platform {
namespace {

std::mutex* Mutex(unsigned char* state) { return std::launder(reinterpret_cast<std::mutex*>(state)); }

}  // namespace

static_assert(sizeof(std::mutex) <= 48 && alignof(std::mutex) <= 8, "Lock's room");

Lock::Lock() { new (State) std::mutex; }

Lock::~Lock() { Mutex(State)->~mutex(); }

void Lock::Enter() { Mutex(State)->lock(); }

void Lock::Leave() { Mutex(State)->unlock(); }

}  // namespace platform
