// Exceptions are examined by rethrowing them inside a catch block: the only portable way to
// reach the object that a std::exception_ptr holds.
#include "diagnostics/ExceptionDetails.h"

#include <cctype>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

#include "abi/PString.h"
#include "diagnostics/Exceptions.h"
#include "diagnostics/ForeignException.h"

namespace diagnostics {
namespace {

std::string DemangledName(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = (status == 0 && name != nullptr) ? name : type.name();
    // __cxa_demangle allocates its buffer with malloc, so it is released with free after result
    // has taken a copy; a failed call leaves null, which free accepts.
    std::free(name);
    return result;
}

// The exception must not be null, which IsExceptionClass checks first. IExceptionInfo is tried
// before std::exception, so an object that is both answers with the name it reports itself.
std::string ClassNameOf(const std::exception_ptr& exception)
{
    try {
        std::rethrow_exception(exception);
    } catch (IExceptionInfo& info) {
        std::uint8_t name[kPStringBufferSize] = {};
        info.GetExceptionClassName(name);
        return LoadPString(name);
    } catch (std::exception& e) {
        // typeid on the reference gives the dynamic type, and the demangled name keeps its
        // namespace: a std::runtime_error yields "std::runtime_error", not "runtime_error".
        return DemangledName(typeid(e));
    } catch (...) {
        return std::string();
    }
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter because tolower is undefined for negative values other than EOF, which a
    // signed char above 127 would become.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::string GetExceptionText(const std::exception_ptr& exception)
{
    if (!exception)
        return "Unknown exception";
    try {
        // Two levels are needed because a handler's own exception is not caught by its sibling
        // handlers: if GetErrorText throws or the string copy runs out of memory, the outer catch
        // still supplies a text.
        try {
            std::rethrow_exception(exception);
        } catch (IExceptionInfo& info) {
            const char* text = info.GetErrorText();
            return text != nullptr ? std::string(text) : std::string("Unknown exception");
        } catch (std::exception& e) {
            const char* text = e.what();
            return text != nullptr ? std::string(text) : std::string("Unknown exception");
        } catch (...) {
            return "Unknown exception";
        }
    } catch (...) {
        return "Unknown exception";
    }
}

bool IsExceptionClass(const std::exception_ptr& exception, std::string_view name)
{
    if (!exception)
        return false;
    try {
        // An exception that is neither an IExceptionInfo nor a std::exception has an empty class
        // name here, so it matches no non-empty name.
        return EqualNoCase(ClassNameOf(exception), name);
    } catch (...) {
        return false;
    }
}

std::uintptr_t ExceptionAddressOf(const std::exception_ptr& exception)
{
    if (!exception)
        return 0;
    try {
        std::rethrow_exception(exception);
    } catch (tInterfacedException& e) {
        return e.RaiseAddress();
    } catch (ForeignException& e) {
        return e.record().Address;
    } catch (...) {
        return 0;
    }
}

}  // namespace diagnostics

