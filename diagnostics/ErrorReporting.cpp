// Report operations, the error record and the error-file trim.
#include "diagnostics/ErrorReporting.h"

#include <cstring>
#include <exception>
#include <string>

#include "abi/PString.h"
#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ExceptionDetails.h"
#include "diagnostics/Exceptions.h"
#include "platform/Platform.h"

namespace diagnostics {
namespace {

constexpr std::int32_t kLargestSaneInfoSize = 65536;
constexpr std::uint32_t kTrimReportLimit = 100;
constexpr std::int32_t kTrimIntervalMs = 30000;

std::int32_t gInfoSize = kMinErrorInfoSize;

// Inside a handler the exception being handled is captured.  The dispatch-stack frame walk of
// the platform's structured exceptions has no counterpart for C++ exceptions: the record gets
// the reporting operation's own frame instead, which identifies the handler's stack position.
void CaptureException(ErrorRec& record, const std::exception_ptr& exception)
{
    if (IsExceptionClass(exception, "EAbort")) {
        record.ExceptionAddress = 1;
        record.ExceptionText[0] = 0;
        return;
    }
    record.ExceptionAddress = static_cast<std::uint32_t>(ExceptionAddressOf(exception));
    StorePString(record.ExceptionText, GetExceptionText(exception));
}

// What follows every report: the error file's trim check when the library processed the
// report, then the raise the library asked for, as from raiseAddress (the reporter's caller).
void FinishReport(Bool8 processed, Bool8 raise, std::uintptr_t raiseAddress)
{
    if (FromBool8(processed))
        SharedErrorFileTrimmer().Check();
    if (FromBool8(raise))
        RaiseCurrentError(raiseAddress);
}

}  // namespace

void InitErrorReporting()
{
    std::int32_t size = ErrLib().GetErrorInfoSize();
    if (size < kMinErrorInfoSize)
        size = kMinErrorInfoSize;
    if (size > kLargestSaneInfoSize)
        size = kLargestSaneInfoSize;
    gInfoSize = size;
}

std::int32_t ErrorInfoSize() { return gInfoSize; }

void FillErrorRec(ErrorRec& record, std::int32_t code, std::uintptr_t frame)
{
    // The last-error code comes first: anything below may change it.
    const std::uint32_t systemError = code >= kFirstCapturingCode ? platform::LastSystemError() : 0;
    record.RecSize = kErrorRecSize;
    record.ErrorCode = code;
    record.RecFlags = 0;
    record.Reserved = 0;
    record.ErrorText[0] = 0;
    record.ExceptionText[0] = 0;
    record.ExceptionFrame = 0;
    record.ExceptionAddress = 0;
    record.SystemError = systemError;
    if (code < kFirstCapturingCode)
        return;
    try {
        if (std::exception_ptr handled = std::current_exception()) {
            record.ExceptionFrame = static_cast<std::uint32_t>(frame);
            CaptureException(record, handled);
        }
    } catch (...) {
        // A failure while capturing leaves the fields as they are.
    }
}

void ExceptErrors(std::initializer_list<std::int32_t> codes)
{
    for (std::int32_t code : codes)
        ErrLib().ExceptError(code);
}

[[noreturn]] void RaiseCurrentError(std::uintptr_t raiseAddress)
{
    std::int32_t code = 0;
    std::uint8_t text[kPStringBufferSize] = {};
    if (const ErrorInfo* info = ErrLib().GetErrorInfoPtr()) {
        // The block is the library's memory: read under the guard, kept in the driver's own.
        Foreign([&] {
            code = info->InfoCode;
            std::memcpy(text, info->InfoText, sizeof text);
        });
    }
    throw ProcessErrorException(code, LoadPString(text), raiseAddress);
}

__attribute__((noinline)) void ReportError(std::int32_t code, std::string_view message)
{
    ErrorRec record;
    FillErrorRec(record, code, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    StorePString(record.ErrorText, message);
    Bool8 raise = 0;
    const faultlib::Api& library = ErrorLibraryTable();
    // The report and the question after it in one guarded stretch: nothing of the driver's is
    // held in between.
    const Bool8 processed = Foreign([&] {
        library.ProcessErrorRec(&record, &raise, 0);
        return library.NeedProcessForCode(code);
    });
    FinishReport(processed, raise, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

__attribute__((noinline)) void ReportErrorFmt(std::int32_t code, std::string_view format, const FmtArgs& args)
{
    ErrorRec record;
    FillErrorRec(record, code, reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    StorePString(record.ErrorText, format);
    Bool8 raise = 0;
    const faultlib::Api& library = ErrorLibraryTable();
    const Bool8 processed = Foreign([&] {
        library.ProcessFormatErrorRec(&record, &raise, 0, args.Data(), args.LastIndex());
        return library.NeedProcessForCode(code);
    });
    FinishReport(processed, raise, reinterpret_cast<std::uintptr_t>(__builtin_return_address(0)));
}

ErrorFileTrimmer::ErrorFileTrimmer(TickSource ticks) : Ticks(ticks) {}

void ErrorFileTrimmer::Check()
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const std::uint32_t count = ReportCount.load(relaxed) + 1;
    ReportCount.store(count, relaxed);
    const std::uint32_t now = Ticks();
    const std::uint32_t last = LastTrimTick.load(relaxed);
    const auto sinceTrim = static_cast<std::int32_t>(now - last);
    if (count > kTrimReportLimit || sinceTrim > kTrimIntervalMs) {
        ErrLib().CutErrorFileIfNeed();
        ReportCount.store(0, relaxed);
        LastTrimTick.store(Ticks(), relaxed);
    } else if (last == 0) {
        LastTrimTick.store(now, relaxed);
    }
}

ErrorFileTrimmer& SharedErrorFileTrimmer()
{
    static ErrorFileTrimmer trimmer(platform::TickCount);
    return trimmer;
}

}  // namespace diagnostics
