// Binary interface of the task library TASKLIB32.DLL: records and function types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/Stdcall.h"

#pragma pack(push, 1)

// What the library tells about one task; the library's record may be longer.
struct TaskInfo {
    std::uint8_t Unused1[4];
    std::uint8_t Defined;          // non-zero: the task is defined
    std::uint8_t Unused2[19];
    std::uint8_t Name[88];         // pstr of at most 87 characters
    std::uint32_t ThreadId;        // operating-system thread identifier, 0: none
};

// A delivered signal: words 3 and 4 carry data1 and data2 of SendSignal; word 2 is 1 after a
// wait that ended by its time-out.
struct SignalRec {
    std::int32_t Word1;
    std::int32_t Word2;
    std::int32_t Word3;
    std::int32_t Word4;
};

#pragma pack(pop)

static_assert(sizeof(TaskInfo) == 116 && offsetof(TaskInfo, Defined) == 4 && offsetof(TaskInfo, Name) == 24 &&
                  offsetof(TaskInfo, ThreadId) == 112,
              "TaskInfo layout");
static_assert(sizeof(SignalRec) == 16, "SignalRec layout");

namespace tasklib {
constexpr const char* kLibraryName = "TASKLIB32.DLL";
// The two functions a module looks up in the loaded library instead of importing them: older
// builds of the library have neither.
constexpr const char* kPrintAllStacksName = "PrintAllStacks";
constexpr const char* kIsInTrustedThreadName = "IsInTrustedThread";

using GetTaskHandleFn = std::int32_t(SP_STDCALL*)();
using GetTaskInfoFn = TaskInfo*(SP_STDCALL*)(std::int32_t task);
using WaitSignalFn = Bool8(SP_STDCALL*)(std::int32_t code, SignalRec* record, std::int32_t timeoutMs);
using SendSignalFn = Bool8(SP_STDCALL*)(std::int32_t task, std::int32_t code, std::int32_t data1,
                                        std::int32_t data2, std::int32_t data3);
using RemoveSignalsFn = void(SP_STDCALL*)(const std::int32_t* filter, std::int32_t filterSize);
using GetSystemSleepTimeFn = std::uint32_t(SP_STDCALL*)();
using GetSignalExistsHandleFn = void*(SP_STDCALL*)();
using FlagFn = Bool8(SP_STDCALL*)();
using PrintAllStacksFn = void(SP_STDCALL*)();
}  // namespace tasklib
