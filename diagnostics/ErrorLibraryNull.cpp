// Native builds: a library that processes no report, so platform-free code runs without a
// host environment (fuzzing, tools).  Tests install a real in-process library instead.
#include "diagnostics/ErrorLibrary.h"

namespace diagnostics {
namespace {

thread_local ErrorInfo tBlock{};

std::int32_t GetSize() { return static_cast<std::int32_t>(sizeof(ErrorInfo)); }
ErrorInfo* GetPtr() { return &tBlock; }
void Process(const ErrorRec*, Bool8* raise, std::int32_t)
{
    if (raise != nullptr)
        *raise = 0;
}
void ProcessFormat(const ErrorRec*, Bool8* raise, std::int32_t, const FmtArg*, std::int32_t)
{
    if (raise != nullptr)
        *raise = 0;
}
Bool8 NeedProcess(std::int32_t) { return 0; }
void Nothing() {}
void NothingForCode(std::int32_t) {}
std::int32_t NoError() { return 0; }
void EnterNoOS(const char*) {}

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
