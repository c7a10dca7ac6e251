// Structured-exception guard for 32-bit Windows: runs a call and tells whether a Windows
// structured exception (RaiseException, access violation, a fault inside a foreign DLL) left
// it, together with the exception's record.
//
// C++ exceptions of this toolchain are table-driven (DWARF-2) and know nothing of structured
// exceptions, so a structured exception walks straight past every C++ frame.  The guard is a
// small assembly frame that links an exception registration record into the thread's handler
// chain for the duration of the call, catches whatever structured exception reaches it, lets
// the system unwind the handlers registered above it and resumes in the guard.
//
// What a caller must know:
// - C++ destructors of frames between the guard and the faulting code do NOT run when a
//   structured exception leaves: those frames are simply abandoned.  Guard the foreign call
//   itself (a host callback, a function of another library) and keep objects that own
//   something outside the guarded function.
// - A C++ exception must not reach the assembly frame (it has no unwind tables; the runtime
//   would call std::terminate).  RunSehGuarded therefore wants a function that throws
//   nothing; SehGuarded catches every C++ exception of its callable inside the guard and
//   throws it again, unchanged, after the guard has returned.
// - A structured exception raised while a C++ exception is being thrown or handled inside the
//   guarded call leaves the C++ runtime's bookkeeping of that exception behind; do not guard
//   code that mixes both.
// - The guard is reentrant and nests: an inner guard catches first, an outer guard sees only
//   what leaves the inner one.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>

namespace platform {

// The part of a Windows EXCEPTION_RECORD that a caller needs, copied out of the system's
// record (which does not outlive the exception).
// No member initialisers: a guard on a hot path declares one per call and it is written only
// when an exception comes; write SehRecord record{} where a zeroed one is wanted.
struct SehRecord {
    std::uint32_t Code;             // ExceptionCode, e.g. 0xC0000005 for an access violation
    std::uint32_t Flags;            // ExceptionFlags, 1 = EXCEPTION_NONCONTINUABLE
    std::uintptr_t Address;         // where the exception was raised
    std::uint32_t ParameterCount;   // 0..15
    std::uintptr_t Parameters[15];  // ExceptionInformation; unused slots are 0
};

constexpr std::uint32_t kSehMaxParameters = 15;

// Runs fn(ctx).  True when it returned normally (*out untouched); false when a structured
// exception left it, with *out filled (out may be null).  A null fn runs nothing and answers
// true.  fn must not let a C++ exception escape.  Windows i386 only.
bool RunSehGuarded(void (*fn)(void*), void* ctx, SehRecord* out);

namespace detail {

// Carries a callable through the guard's C calling interface and brings a C++ exception that
// it throws back out as an exception_ptr, so no C++ unwinding crosses the assembly frame.
template <class F>
struct SehCall {
    F* Callable;
    std::exception_ptr Error;

    static void Run(void* raw) noexcept
    {
        auto* self = static_cast<SehCall*>(raw);
        try {
            (*self->Callable)();
        } catch (...) {
            self->Error = std::current_exception();
        }
    }
};

}  // namespace detail

// Lambda form of RunSehGuarded: runs f().  True when it returned normally, false when a
// structured exception left it (then *out is filled when not null).  A C++ exception thrown by
// f passes through unchanged: it is thrown again once the guard has returned.  The result of
// f, if any, is discarded.
template <class F>
bool SehGuarded(F&& f, SehRecord* out)
{
    using Callable = std::remove_reference_t<F>;
    detail::SehCall<Callable> call{std::addressof(f), nullptr};
    const bool returned = RunSehGuarded(&detail::SehCall<Callable>::Run, &call, out);
    if (call.Error)
        std::rethrow_exception(call.Error);
    return returned;
}

// Raises the structured exception of the record again, unchanged (code, non-continuable flag,
// parameters), from here: for a guard that caught it only to let go of what it held first.
// Never returns.  Windows i386 only.
[[noreturn]] void RaiseAgain(const SehRecord& record) noexcept;

}  // namespace platform
