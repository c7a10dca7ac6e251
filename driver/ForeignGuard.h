// Calls from the device into foreign code: the port driver and the host libraries (error,
// parameter and task library, module registry).
//
// On Windows a structured exception raised inside such a call (RaiseException, an access
// violation) would walk past every C++ frame of the driver without running a destructor, and
// leave the printer's lock, the protocol-stack bracket, memory or a half-built device behind.
// Guarded runs the call inside the structured-exception guard, which turns such an exception
// into a diagnostics::ForeignException right at the call; the driver's frames then unwind
// normally and the exception boundary raises the original exception again towards the host.
// A C++ exception of the call (a raised report) passes through unchanged.  Native builds have
// no structured exceptions and call straight through.
#pragma once

#include <type_traits>
#include <utility>

namespace driver {

// Runs body(context) under the guard (ForeignGuardWin32.cpp / ForeignGuardNative.cpp).
void RunGuarded(void (*body)(void*), void* context);

// Runs call() under the guard and answers its result.  Results must be default-constructible.
template <class Call>
auto Guarded(Call&& call) -> decltype(call())
{
    using Result = decltype(call());
    if constexpr (std::is_void_v<Result>) {
        auto body = [](void* context) { (*static_cast<std::remove_reference_t<Call>*>(context))(); };
        RunGuarded(body, &call);
    } else {
        struct Frame {
            std::remove_reference_t<Call>* Callable;
            Result Value;
        } frame{&call, Result{}};
        auto body = [](void* context) {
            auto* f = static_cast<Frame*>(context);
            f->Value = (*f->Callable)();
        };
        RunGuarded(body, &frame);
        return frame.Value;
    }
}

}  // namespace driver
