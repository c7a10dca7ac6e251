// The interface of faultlib32.dll: the 14 functions a driver or port driver imports.  Each
// keeps its caller's Windows last error, and raises at entry or at return when a test host
// armed it (FaultlibRaiseIn).  The calls a driver makes all the time (the thread's block, the
// protocol-stack bracket, LastError, a report of an ignored code) call nothing of the system
// and so leave the last error alone without saving it; the rest keep it with
// KeepSystemError, a processed report inside the library.  Windows code only.
#include <type_traits>

#include "abi/faultlib32.h"
#include "hostenv/faultlib32/dll/ArmedRaise.h"
#include "hostenv/faultlib32/dll/DllInstance.h"
#include "hostenv/faultlib32/dll/KeepSystemError.h"

using faultlib::core::Function;
using faultlib::dll::KeepSystemError;
using faultlib::dll::Library;
using faultlib::dll::RaiseIfArmed;

namespace {

constexpr auto kOnEntry = faultlib::core::RaisePoint::OnEntry;
constexpr auto kOnReturn = faultlib::core::RaisePoint::OnReturn;

}  // namespace

extern "C" {

// GetErrorInfoSize (FAULTLIB32.1): bytes of the error information block (512).
std::int32_t SP_STDCALL GetErrorInfoSize()
{
    RaiseIfArmed(Function::GetErrorInfoSize, kOnEntry);
    const std::int32_t size = Library().GetErrorInfoSize();
    RaiseIfArmed(Function::GetErrorInfoSize, kOnReturn);
    return size;
}

// GetErrorInfoPtr (FAULTLIB32.2): the calling thread's error information block, zeroed at its
// first use.
ErrorInfo* SP_STDCALL GetErrorInfoPtr()
{
    RaiseIfArmed(Function::GetErrorInfoPtr, kOnEntry);
    ErrorInfo* const info = Library().GetErrorInfoPtr();
    RaiseIfArmed(Function::GetErrorInfoPtr, kOnReturn);
    return info;
}

// ProcessErrorRec (FAULTLIB32.3): processes one report as its code's rule says; *raise tells
// whether the caller must raise it.
void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t /*reserved*/)
{
    RaiseIfArmed(Function::ProcessErrorRec, kOnEntry, record);
    Library().ProcessErrorRec(record, raise);
    RaiseIfArmed(Function::ProcessErrorRec, kOnReturn, record);
}

// ProcessFormatErrorRec (FAULTLIB32.4): as ProcessErrorRec, the text a format filled from
// args[0..lastIndex].
void SP_STDCALL ProcessFormatErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t /*reserved*/,
                                      const FmtArg* args, std::int32_t lastIndex)
{
    RaiseIfArmed(Function::ProcessFormatErrorRec, kOnEntry, record);
    Library().ProcessFormatErrorRec(record, raise, args, lastIndex);
    RaiseIfArmed(Function::ProcessFormatErrorRec, kOnReturn, record);
}

// NeedProcessForCode (FAULTLIB32.5): 1 unless reports of the code are ignored.
Bool8 SP_STDCALL NeedProcessForCode(std::int32_t code)
{
    RaiseIfArmed(Function::NeedProcessForCode, kOnEntry, code);
    const Bool8 need = Library().NeedProcessForCode(code);
    RaiseIfArmed(Function::NeedProcessForCode, kOnReturn, code);
    return need;
}

// CutErrorFileIfNeed (FAULTLIB32.6): trims the error file to its newest part once it is over
// the limit.
void SP_STDCALL CutErrorFileIfNeed()
{
    RaiseIfArmed(Function::CutErrorFileIfNeed, kOnEntry);
    {
        KeepSystemError keep;
        Library().CutErrorFileIfNeed();
    }
    RaiseIfArmed(Function::CutErrorFileIfNeed, kOnReturn);
}

// IgnoreError (FAULTLIB32.7): reports of the code are ignored from now on.
void SP_STDCALL IgnoreError(std::int32_t code)
{
    RaiseIfArmed(Function::IgnoreError, kOnEntry, code);
    Library().IgnoreError(code);
    RaiseIfArmed(Function::IgnoreError, kOnReturn, code);
}

// ExceptError (FAULTLIB32.8): reports of the code are never raised from now on.
void SP_STDCALL ExceptError(std::int32_t code)
{
    RaiseIfArmed(Function::ExceptError, kOnEntry, code);
    Library().ExceptError(code);
    RaiseIfArmed(Function::ExceptError, kOnReturn, code);
}

// ClearErrorSpecials (FAULTLIB32.9): undoes IgnoreError and ExceptError for the code.
void SP_STDCALL ClearErrorSpecials(std::int32_t code)
{
    RaiseIfArmed(Function::ClearErrorSpecials, kOnEntry, code);
    Library().ClearErrorSpecials(code);
    RaiseIfArmed(Function::ClearErrorSpecials, kOnReturn, code);
}

// EnterProtocolStack (FAULTLIB32.10): opens a protocol bracket on the calling thread; LastError 0.
void SP_STDCALL EnterProtocolStack()
{
    RaiseIfArmed(Function::EnterProtocolStack, kOnEntry);
    Library().EnterProtocolStack();
    RaiseIfArmed(Function::EnterProtocolStack, kOnReturn);
}

// LeaveProtocolStack (FAULTLIB32.11): closes a protocol bracket on the calling thread; LastError 0.
void SP_STDCALL LeaveProtocolStack()
{
    RaiseIfArmed(Function::LeaveProtocolStack, kOnEntry);
    Library().LeaveProtocolStack();
    RaiseIfArmed(Function::LeaveProtocolStack, kOnReturn);
}

// LastError (FAULTLIB32.12): the code of the calling thread's last processed report, 0 after a
// protocol bracket opened or closed.
std::int32_t SP_STDCALL LastError()
{
    RaiseIfArmed(Function::LastError, kOnEntry);
    const std::int32_t code = Library().LastError();
    RaiseIfArmed(Function::LastError, kOnReturn);
    return code;
}

// EnterNoOSMode (FAULTLIB32.13): opens a named no-OS bracket on the calling thread.
void SP_STDCALL EnterNoOSMode(const char* name)
{
    RaiseIfArmed(Function::EnterNoOSMode, kOnEntry);
    {
        KeepSystemError keep;
        Library().EnterNoOSMode(name);
    }
    RaiseIfArmed(Function::EnterNoOSMode, kOnReturn);
}

// NoOSMode (FAULTLIB32.14): closes the calling thread's innermost no-OS bracket.
void SP_STDCALL NoOSMode(std::int32_t /*zero*/)
{
    RaiseIfArmed(Function::NoOSMode, kOnEntry);
    {
        KeepSystemError keep;
        Library().NoOSMode();
    }
    RaiseIfArmed(Function::NoOSMode, kOnReturn);
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&GetErrorInfoSize), faultlib::GetErrorInfoSizeFn> &&
                  std::is_same_v<decltype(&GetErrorInfoPtr), faultlib::GetErrorInfoPtrFn> &&
                  std::is_same_v<decltype(&ProcessErrorRec), faultlib::ProcessErrorRecFn> &&
                  std::is_same_v<decltype(&ProcessFormatErrorRec), faultlib::ProcessFormatErrorRecFn> &&
                  std::is_same_v<decltype(&NeedProcessForCode), faultlib::NeedProcessForCodeFn> &&
                  std::is_same_v<decltype(&CutErrorFileIfNeed), faultlib::VoidFn> &&
                  std::is_same_v<decltype(&IgnoreError), faultlib::CodeFn> &&
                  std::is_same_v<decltype(&ExceptError), faultlib::CodeFn> &&
                  std::is_same_v<decltype(&ClearErrorSpecials), faultlib::CodeFn> &&
                  std::is_same_v<decltype(&EnterProtocolStack), faultlib::VoidFn> &&
                  std::is_same_v<decltype(&LeaveProtocolStack), faultlib::VoidFn> &&
                  std::is_same_v<decltype(&LastError), faultlib::LastErrorFn> &&
                  std::is_same_v<decltype(&EnterNoOSMode), faultlib::EnterNoOSModeFn> &&
                  std::is_same_v<decltype(&NoOSMode), faultlib::NoOSModeFn>,
              "the exports match the interface's function types");
