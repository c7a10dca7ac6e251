// Windows half of Lock.h: the one critical-section owner (Win32Objects.h) kept inside the
// object.
#include "platform/Lock.h"

#include <new>

#include "platform/Win32Objects.h"

namespace platform {
namespace {

win32::CriticalSection& Section(unsigned char* state)
{
    return *std::launder(reinterpret_cast<win32::CriticalSection*>(state));
}

}  // namespace

static_assert(sizeof(win32::CriticalSection) <= sizeof(Lock) && alignof(win32::CriticalSection) <= 8, "Lock's room");

Lock::Lock() { new (State) win32::CriticalSection; }

Lock::~Lock() { Section(State).~CriticalSection(); }

void Lock::Enter() { Section(State).Enter(); }

void Lock::Leave() { Section(State).Leave(); }

}  // namespace platform
