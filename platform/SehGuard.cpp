// Structured-exception guard, Windows i386: the C++ entry point over the assembly frame in
// SehGuard.S.  Only this file sees the system's exception record.
#include "platform/SehGuard.h"

#include <windows.h>

#include <cstddef>

extern "C" int SehGuardedCall(void (*fn)(void*), void* ctx, EXCEPTION_RECORD* out);

namespace platform {
namespace {

// SehGuard.S copies the system's record as 20 double words.
static_assert(sizeof(EXCEPTION_RECORD) == 80, "EXCEPTION_RECORD is 80 bytes on i386");
static_assert(EXCEPTION_MAXIMUM_PARAMETERS == kSehMaxParameters, "parameter slots");

void CopyRecord(const EXCEPTION_RECORD& from, SehRecord& to)
{
    to.Code = from.ExceptionCode;
    to.Flags = from.ExceptionFlags;
    to.Address = reinterpret_cast<std::uintptr_t>(from.ExceptionAddress);
    // The system never hands over more than 15, but the count is foreign data.
    to.ParameterCount = from.NumberParameters < kSehMaxParameters ? from.NumberParameters : kSehMaxParameters;
    for (std::uint32_t i = 0; i < kSehMaxParameters; ++i)
        to.Parameters[i] = i < to.ParameterCount ? from.ExceptionInformation[i] : 0;
}

}  // namespace

// Runs fn(ctx) inside the guard frame; false with *out filled when a structured exception
// left it.
bool RunSehGuarded(void (*fn)(void*), void* ctx, SehRecord* out)
{
    if (fn == nullptr)
        return true;
    // Written only when an exception comes: not cleared on every call.
    EXCEPTION_RECORD record;
    if (SehGuardedCall(fn, ctx, &record) == 0)
        return true;
    if (out != nullptr)
        CopyRecord(record, *out);
    return false;
}

void RaiseAgain(const SehRecord& record) noexcept
{
    ULONG_PTR parameters[EXCEPTION_MAXIMUM_PARAMETERS] = {};
    const DWORD count = record.ParameterCount < kSehMaxParameters ? record.ParameterCount : kSehMaxParameters;
    for (DWORD i = 0; i < count; ++i)
        parameters[i] = record.Parameters[i];
    RaiseException(record.Code, record.Flags & EXCEPTION_NONCONTINUABLE, count, parameters);
    // A handler that continues a non-continuable exception gets it back from the system; one
    // that continues a continuable one lands here, where there is nothing to go on with.
    TerminateProcess(GetCurrentProcess(), record.Code);
    for (;;) {
    }
}

}  // namespace platform
