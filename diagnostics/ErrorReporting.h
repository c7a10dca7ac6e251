// Reporting errors, warnings and trace lines through the error library.  Neither operation
// writes anything itself: each builds an error record, captures the state of the moment and
// does what the library answers, which may be raising a ProcessErrorException.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "abi/faultlib32.h"
#include "diagnostics/ErrorCodes.h"
#include "diagnostics/FmtArgs.h"

namespace diagnostics {


// Start-up: asks the library for the size of its error information block.
void InitErrorReporting();
// The block's size as asked at start-up, never below the 284 bytes every library provides.
std::int32_t ErrorInfoSize();

// Reports a finished message.
void ReportError(std::int32_t code, std::string_view message);
// Reports a format whose "%d" and "%s" the library fills from args.
void ReportErrorFmt(std::int32_t code, std::string_view format, const FmtArgs& args);

// Hands each code to the library's ExceptError, in order.
void ExceptErrors(std::initializer_list<std::int32_t> codes);

// Raises a ProcessErrorException made of the library's current code and text.
[[noreturn]] void RaiseCurrentError(std::uintptr_t raiseAddress = 0);

// Fills a fresh record for code.  Codes from 100 capture the last-error code and, inside an
// exception handler, the handled exception's text and address; frame is the reporting
// operation's frame, stored for the library as the exception frame.
void FillErrorRec(ErrorRec& record, std::int32_t code, std::uintptr_t frame);

// Asks the library to trim its error file once more than 100 processed reports or more than
// 30,000 ms have passed since the last trim.  The tick source is replaceable for tests.
class ErrorFileTrimmer {
public:
    using TickSource = std::uint32_t (*)();
    explicit ErrorFileTrimmer(TickSource ticks);
    void Check();
    std::uint32_t Reports() const { return ReportCount.load(std::memory_order_relaxed); }
    std::uint32_t LastTrim() const { return LastTrimTick.load(std::memory_order_relaxed); }

private:
    // Shared by all reporting threads without a lock: an update lost between two threads only
    // moves the next trim.
    TickSource Ticks;
    std::atomic<std::uint32_t> ReportCount{0};
    std::atomic<std::uint32_t> LastTrimTick{0};
};

// The trimmer the report operations use.
ErrorFileTrimmer& SharedErrorFileTrimmer();

}  // namespace diagnostics
