// Every code the driver reports through the error library, with its name: one list, used
// everywhere; beside a code, the texts it is reported with where they are fixed (hosts see
// them in the error file: they stay as they are, byte for byte, misspellings included).
// Codes below kFirstCapturingCode are notices, reported without the state of the moment (last
// system error, exception being handled).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "abi/portdriver.h"

namespace diagnostics {

constexpr std::int32_t kFirstCapturingCode = 100;

// Notices.
constexpr std::int32_t kLockWaitingCode = 2;            // a task waits for a printer's lock
constexpr const char* kLockWaitingText = "Critical section waiting. Locked by task \"%s\"(%d). Waiting task \"%s\"(%d)";
constexpr std::int32_t kTraceCode = 51;                 // "Prn %d. ..." trace lines (ignored at start-up)
constexpr std::int32_t kStandardSearchNoticeCode = 54;  // a library loaded by the system's standard search

// The task coordination unit.
constexpr std::int32_t kLockQueueOverflowCode = 136;
constexpr const char* kLockQueueOverflowText = "Critical section queue overflow. Current task \"%s\"(%d)";
constexpr std::int32_t kLockTimeoutCode = 137;
constexpr const char* kLockTimeoutByTaskText =
    "Critical section waiting time-out. Locked by task \"%s\"(%d). Waiting task \"%s\"(%d), initially locked by %s, "
    "task stack printed";
constexpr const char* kLockTimeoutByThreadText = "Critical section waiting time-out. Locked by intependent thread.";
constexpr std::int32_t kNoSwitchModeCode = 140;
constexpr std::int32_t kLockDestroyedCode = 148;
constexpr const char* kLockDestroyedText = "Critical section destroied by task \"%s\"(%d). Waiting task \"%s\"(%d)";
constexpr std::int32_t kLockHolderEndedCode = 149;  // a mutex-mode holder's thread ended in the lock
constexpr const char* kLockTakenOverByTaskText =
    "Critical section taken over: its holder ended without leaving it. Now held by task \"%s\"(%d)";
constexpr const char* kLockTakenOverByThreadText =
    "Critical section taken over: its holder ended without leaving it. Now held by an independent thread";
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
