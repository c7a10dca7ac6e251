// Every code the driver reports through the error library, with its name: one list, used
// everywhere.  Codes below kFirstCapturingCode are notices, reported without the state of the
// moment (last system error, exception being handled).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "abi/portdriver.h"

namespace diagnostics {

constexpr std::int32_t kFirstCapturingCode = 100;

// Notices.
constexpr std::int32_t kLockWaitingCode = 2;            // a task waits for a printer's lock
constexpr std::int32_t kTraceCode = 51;                 // "Prn %d. ..." trace lines (ignored at start-up)
constexpr std::int32_t kStandardSearchNoticeCode = 54;  // a library loaded by the system's standard search

// The task coordination unit.
constexpr std::int32_t kLockQueueOverflowCode = 136;
constexpr std::int32_t kLockTimeoutCode = 137;
constexpr std::int32_t kNoSwitchModeCode = 140;
constexpr std::int32_t kLockDestroyedCode = 148;
constexpr std::int32_t kLockHolderEndedCode = 149;  // a mutex-mode holder's thread ended in the lock
constexpr std::int32_t kWaitSignalErrorCode = 156;
// The codes the task unit hands to the error library's ExceptError at start-up.
constexpr std::initializer_list<std::int32_t> kTaskExceptedCodes = {110, 141, 154};

// The driver and its device link.
constexpr std::int32_t kInternalErrorCode = 3650;    // a C++ exception that is not a report
constexpr std::int32_t kPortLibraryLoadCode = 3653;  // "Host DLL %s loading error %d"
constexpr std::int32_t kIllegalHandleCode = 3654;    // "Illegal printer handle %d"
constexpr std::int32_t kWriteFailedCode = portdriver::kWriteFailedCode;  // 3658, a port driver's failed write
constexpr std::int32_t kBasePortUsedCode = 3660;
constexpr std::int32_t kIllegalOSCode = 3662;

}  // namespace diagnostics
