// Binary interface of the error library faultlib32.dll: records and function types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi/Stdcall.h"

#pragma pack(push, 1)

// One report handed to the library.
struct ErrorRec {
    std::int32_t RecSize;          // 534
    std::int32_t ErrorCode;
    std::uint8_t ErrorText[256];   // pstr: message, or format
    std::uint8_t ExceptionText[256];  // pstr: text of the exception being handled
    std::uint32_t ExceptionFrame;
    std::uint32_t ExceptionAddress;
    std::uint32_t SystemError;
    std::uint8_t RecFlags;
    std::uint8_t Reserved;
};

// One argument of a format.
struct FmtArg {
    AbiAddress Value;
    std::uint8_t Tag;
    std::uint8_t Unused[3];
};

// The head of the library's error information block; the block may be longer.
struct ErrorInfo {
    std::uint8_t InfoText[256];    // pstr
    std::uint8_t Unused1[16];
    std::uint32_t InfoExceptionSlot;
    std::uint8_t Unused2[4];
    std::int32_t InfoCode;
};

#pragma pack(pop)

constexpr std::int32_t kErrorRecSize = 534;
constexpr std::int32_t kMinErrorInfoSize = 284;

// Argument tags.
constexpr std::uint8_t kFmtTagInt = 0;        // Value is an int32
constexpr std::uint8_t kFmtTagPString = 4;    // Value points to a pstr
constexpr std::uint8_t kFmtTagCounted = 11;   // Value points to the first character of a counted string

static_assert(sizeof(ErrorRec) == 534, "ErrorRec is 534 bytes");
static_assert(offsetof(ErrorRec, ErrorText) == 8 && offsetof(ErrorRec, ExceptionText) == 264 &&
                  offsetof(ErrorRec, ExceptionFrame) == 520 && offsetof(ErrorRec, ExceptionAddress) == 524 &&
                  offsetof(ErrorRec, SystemError) == 528 && offsetof(ErrorRec, RecFlags) == 532,
              "ErrorRec layout");
static_assert(sizeof(ErrorInfo) == 284 && offsetof(ErrorInfo, InfoExceptionSlot) == 272 &&
                  offsetof(ErrorInfo, InfoCode) == 280,
              "ErrorInfo layout");
#if defined(_WIN32) && defined(__i386__)
static_assert(sizeof(FmtArg) == 8 && offsetof(FmtArg, Tag) == 4, "FmtArg layout");
#endif

namespace faultlib {
using GetErrorInfoSizeFn = std::int32_t(SP_STDCALL*)();
using GetErrorInfoPtrFn = ErrorInfo*(SP_STDCALL*)();
using ProcessErrorRecFn = void(SP_STDCALL*)(const ErrorRec* record, Bool8* raise, std::int32_t reserved);
using ProcessFormatErrorRecFn = void(SP_STDCALL*)(const ErrorRec* record, Bool8* raise, std::int32_t reserved,
                                                  const FmtArg* args, std::int32_t lastIndex);
using NeedProcessForCodeFn = Bool8(SP_STDCALL*)(std::int32_t code);
using VoidFn = void(SP_STDCALL*)();
using CodeFn = void(SP_STDCALL*)(std::int32_t code);
using LastErrorFn = std::int32_t(SP_STDCALL*)();
using EnterNoOSModeFn = void(SP_STDCALL*)(const char* name);
using NoOSModeFn = void(SP_STDCALL*)(std::int32_t zero);

// The library's functions as one table, in the order of its interface.  The driver calls the
// library only through such a table, so tests can put an in-process library in its place.
struct Api {
    GetErrorInfoSizeFn GetErrorInfoSize;
    GetErrorInfoPtrFn GetErrorInfoPtr;
    ProcessErrorRecFn ProcessErrorRec;
    ProcessFormatErrorRecFn ProcessFormatErrorRec;
    NeedProcessForCodeFn NeedProcessForCode;
    VoidFn CutErrorFileIfNeed;
    CodeFn IgnoreError;
    CodeFn ExceptError;
    CodeFn ClearErrorSpecials;
    VoidFn EnterProtocolStack;
    VoidFn LeaveProtocolStack;
    LastErrorFn LastError;
    EnterNoOSModeFn EnterNoOSMode;
    NoOSModeFn NoOSMode;
};
}  // namespace faultlib
