// Calls into code the driver does not own: the host libraries, the port drivers, and reads and
// writes of the host's own memory.
//
// On Windows a structured exception raised inside such a call (RaiseException, an access
// violation) would walk past every C++ frame of the driver without running a destructor, and
// leave the printer's lock, a queue entry, the protocol-stack bracket, a wait object or memory
// behind.  Foreign runs the call inside the structured-exception guard, which turns such an
// exception into a ForeignException right at the call; the driver's frames then unwind
// normally and the exception boundary raises the original exception again, unchanged, towards
// the host.  A C++ exception of the call (a raised report) passes through unchanged.  Native
// builds have no structured exceptions and call straight through.
//
// Keep the guarded call as small as the foreign access itself: driver code inside it that owns
// something (a string, a bracket) would be abandoned, not unwound, by a structured exception.
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

#include "diagnostics/ForeignException.h"

namespace diagnostics {

// Runs body(context) under the guard (ForeignCallWin32.cpp / ForeignCallPosix.cpp).
void RunForeign(void (*body)(void*), void* context);

// Runs call() under the guard and answers its result.  Results must be default-constructible.
template <class Call>
auto Foreign(Call&& call) -> decltype(call())
{
    using Callable = std::remove_reference_t<Call>;
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>) {
        RunForeign([](void* context) { (*static_cast<Callable*>(context))(); }, &call);
    } else {
        struct Frame {
            Callable* Target;
            Result Value;
        } frame{&call, Result{}};
        RunForeign(
            [](void* context) {
                auto* f = static_cast<Frame*>(context);
                f->Value = (*f->Target)();
            },
            &frame);
        return frame.Value;
    }
}

// A release that must finish even when the foreign code it calls raises: clean-up code runs
// its foreign steps through Run, which keeps the first exception of a step and goes on with
// the next.  Finish lets the kept exception continue once everything is released, unless
// another exception is already unwinding (a second one cannot leave; the first wins).
class PendingFault {
public:
    template <class Step>
    void Run(Step&& step) noexcept
    {
        try {
            std::forward<Step>(step)();
        } catch (...) {
            if (!Fault)
                Fault = std::current_exception();
        }
    }
    bool Raised() const { return static_cast<bool>(Fault); }
    // Takes over another release's exception, unless this one has one already.
    void Keep(PendingFault&& other) noexcept
    {
        if (!Fault)
            Fault = std::exchange(other.Fault, nullptr);
    }
    void Finish() noexcept(false)
    {
        if (Fault && std::uncaught_exceptions() == 0)
            std::rethrow_exception(std::exchange(Fault, nullptr));
    }

private:
    std::exception_ptr Fault;
};

}  // namespace diagnostics
