// Windows half of Lock.h: a critical section kept inside the object.
#include "platform/Lock.h"

#include <windows.h>

#include <new>

namespace platform {
namespace {

CRITICAL_SECTION* Section(unsigned char* state) { return reinterpret_cast<CRITICAL_SECTION*>(state); }

}  // namespace

static_assert(sizeof(CRITICAL_SECTION) <= 48 && alignof(CRITICAL_SECTION) <= 8, "Lock's room");

Lock::Lock() { InitializeCriticalSection(new (State) CRITICAL_SECTION); }

Lock::~Lock() { DeleteCriticalSection(Section(State)); }

void Lock::Enter() { EnterCriticalSection(Section(State)); }

void Lock::Leave() { LeaveCriticalSection(Section(State)); }

}  // namespace platform
