// Native builds: a library that processes no report, so platform-free code runs without a
// host environment (fuzzing, tools).  Tests install a real in-process library instead.
#include "diagnostics/ErrorLibrary.h"

namespace diagnostics {
namespace {

thread_local ErrorInfo tBlock{};

std::int32_t SP_STDCALL GetSize() { return static_cast<std::int32_t>(sizeof(ErrorInfo)); }
ErrorInfo* SP_STDCALL GetPtr() { return &tBlock; }
void SP_STDCALL Process(const ErrorRec*, Bool8* raise, std::int32_t)
{
    if (raise != nullptr)
        *raise = 0;
}
void SP_STDCALL ProcessFormat(const ErrorRec*, Bool8* raise, std::int32_t, const FmtArg*, std::int32_t)
{
    if (raise != nullptr)
        *raise = 0;
}
Bool8 SP_STDCALL NeedProcess(std::int32_t) { return 0; }
void SP_STDCALL Nothing() {}
void SP_STDCALL NothingForCode(std::int32_t) {}
std::int32_t SP_STDCALL NoError() { return 0; }
void SP_STDCALL EnterNoOS(const char*) {}

}  // namespace

const faultlib::Api& DefaultErrorLibrary()
{
    static const faultlib::Api null = {
        GetSize,        GetPtr,  Process, ProcessFormat, NeedProcess, Nothing,   NothingForCode,
        NothingForCode, NothingForCode, Nothing, Nothing, NoError,     EnterNoOS, NothingForCode,
    };
    return null;
}

}  // namespace diagnostics
