// Reading an exception without knowing its class: its text, its class name and the address at
// which it was raised.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace diagnostics {

// The text: IExceptionInfo's GetErrorText for the driver's exceptions, what() for other
// standard exceptions, "Unknown exception" when no text can be obtained.
std::string GetExceptionText(const std::exception_ptr& exception);

// True when the class name (IExceptionInfo's, or the C++ type's) equals name without regard to
// letter case.  Any failure answers false.
bool IsExceptionClass(const std::exception_ptr& exception, std::string_view name);

// The code address at which the exception was raised; 0 when it is not known (exceptions of
// other C++ code carry none).
std::uintptr_t ExceptionAddressOf(const std::exception_ptr& exception);

}  // namespace diagnostics
