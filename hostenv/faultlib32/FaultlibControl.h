// The control exports of faultlib32.dll, for test hosts that set rules and read back what the
// library did.  Resolve them with GetProcAddress by the names below; all are stdcall.  Bad
// arguments (null pointers, unknown rules) are ignored or answered 0 / false.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace faultlib::control {

// Rule numbers of FaultlibSetRule and FaultlibSetDefaultRule.
constexpr std::int32_t kRuleLog = 0;
constexpr std::int32_t kRuleIgnore = 1;
constexpr std::int32_t kRuleRaise = 2;
constexpr std::int32_t kRuleRemove = -1;  // FaultlibSetRule only: the code follows the default rule again

// void FaultlibSetRule(int32 code, int32 rule): the rule of one code, or kRuleRemove.
using SetRuleFn = void(SP_STDCALL*)(std::int32_t code, std::int32_t rule);
constexpr const char* kSetRule = "FaultlibSetRule";
// void FaultlibSetDefaultRule(int32 rule): the rule of codes without their own.
using SetDefaultRuleFn = void(SP_STDCALL*)(std::int32_t rule);
constexpr const char* kSetDefaultRule = "FaultlibSetDefaultRule";
// void FaultlibReset(void): reads the settings again and starts over with them: their rules,
// no IgnoreError/ExceptError marks, empty history, counters 0; the calling thread's error
// information, LastError and bracket depths cleared.
using ResetFn = void(SP_STDCALL*)();
constexpr const char* kReset = "FaultlibReset";
// int32 FaultlibGetProtocolDepth(void): the calling thread's open protocol brackets.
using GetProtocolDepthFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kGetProtocolDepth = "FaultlibGetProtocolDepth";
// int32 FaultlibGetNoOSDepth(void): the calling thread's open no-OS brackets.
using GetNoOSDepthFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kGetNoOSDepth = "FaultlibGetNoOSDepth";
// int32 FaultlibGetReportCount(void): processed reports since load or reset, all threads.
using GetReportCountFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kGetReportCount = "FaultlibGetReportCount";
// bool8 FaultlibGetReport(int32 back, int32* code, uint8* text): the report processed back + 1
// reports ago (0 = latest, from the last 256); text receives its finished text as a pstr in
// 256 bytes.  0 when there is no such report or a pointer is null.
using GetReportFn = Bool8(SP_STDCALL*)(std::int32_t back, std::int32_t* code, std::uint8_t* text);
constexpr const char* kGetReport = "FaultlibGetReport";
// int32 FaultlibGetCutCalls(void): CutErrorFileIfNeed calls since load or reset.
using GetCutCallsFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kGetCutCalls = "FaultlibGetCutCalls";
// void FaultlibSetErrorFile(const char* path): the error file from now on; null or "" = none.
using SetErrorFileFn = void(SP_STDCALL*)(const char* path);
constexpr const char* kSetErrorFile = "FaultlibSetErrorFile";
// void FaultlibSetErrorFileLimit(int32 bytes): size above which CutErrorFileIfNeed trims the
// file; values below 1 are ignored.
using SetErrorFileLimitFn = void(SP_STDCALL*)(std::int32_t bytes);
constexpr const char* kSetErrorFileLimit = "FaultlibSetErrorFileLimit";

// void FaultlibRaiseIn(const char* function, int32 reportCode, int32 when, int32 count): the
// next `count` calls of the interface function of that exported name (exact spelling) that
// carry reportCode raise a structured exception instead of going on (kRaiseOnEntry: before the
// call does anything) or instead of returning (kRaiseOnReturn: after all its work).  Calls
// carry a code in ProcessErrorRec and ProcessFormatErrorRec (the record's ErrorCode; a null
// record carries none) and in NeedProcessForCode, IgnoreError, ExceptError and
// ClearErrorSpecials (their argument); kAnyReportCode lets every call count, and functions
// without a code ignore the filter.  Calls from any thread count.  Arming a function again
// replaces its arming; count <= 0 disarms it; a null or empty name disarms everything and
// zeroes the raise count, as FaultlibReset does.  An unknown name or `when` is ignored.
// The exception: code kFaultlibRaiseCode, EXCEPTION_NONCONTINUABLE, one parameter, the
// function's ordinal.
using RaiseInFn = void(SP_STDCALL*)(const char* function, std::int32_t reportCode, std::int32_t when,
                                    std::int32_t count);
constexpr const char* kRaiseIn = "FaultlibRaiseIn";
// int32 FaultlibGetRaiseCount(void): exceptions raised by armed functions since load, reset or
// the last FaultlibRaiseIn(null, ...).
using GetRaiseCountFn = std::int32_t(SP_STDCALL*)();
constexpr const char* kGetRaiseCount = "FaultlibGetRaiseCount";
constexpr std::uint32_t kFaultlibRaiseCode = 0xE000464Cu;  // exception code raised
constexpr std::int32_t kRaiseOnEntry = 0;                  // when: before the function does anything
constexpr std::int32_t kRaiseOnReturn = 1;                 // when: after the function has done all its work
constexpr std::int32_t kAnyReportCode = -1;                // reportCode: every call

}  // namespace faultlib::control
