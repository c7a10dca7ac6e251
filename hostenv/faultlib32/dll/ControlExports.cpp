// The control exports of faultlib32.dll, for test hosts (see FaultlibControl.h).  Windows code
// only.
#include <type_traits>

#include "abi/PString.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/faultlib32/core/RaiseArming.h"
#include "hostenv/faultlib32/dll/ArmedRaise.h"
#include "hostenv/faultlib32/dll/DllInstance.h"
#include "hostenv/faultlib32/dll/KeepSystemError.h"

using faultlib::dll::KeepSystemError;
using faultlib::dll::Library;
namespace control = faultlib::control;
namespace core = faultlib::core;

extern "C" {

// FaultlibSetRule (FAULTLIB32.100): sets (0 log, 1 ignore, 2 raise) or removes (-1) the rule of
// one code; other numbers are ignored.
void SP_STDCALL FaultlibSetRule(std::int32_t code, std::int32_t rule)
{
    core::Rule value = core::Rule::Log;
    if (rule == control::kRuleRemove)
        Library().ClearRule(code);
    else if (core::RuleFromNumber(rule, value))
        Library().SetRule(code, value);
}

// FaultlibSetDefaultRule (FAULTLIB32.101): the rule of codes without their own; unknown
// numbers are ignored.
void SP_STDCALL FaultlibSetDefaultRule(std::int32_t rule)
{
    core::Rule value = core::Rule::Log;
    if (core::RuleFromNumber(rule, value))
        Library().SetDefaultRule(value);
}

// FaultlibReset (FAULTLIB32.102): reads the settings again and starts over with them.
void SP_STDCALL FaultlibReset()
{
    KeepSystemError keep;
    faultlib::dll::Restart();
}

// FaultlibGetProtocolDepth (FAULTLIB32.103): the calling thread's open protocol brackets.
std::int32_t SP_STDCALL FaultlibGetProtocolDepth()
{
    KeepSystemError keep;
    return Library().ProtocolDepth();
}

// FaultlibGetNoOSDepth (FAULTLIB32.104): the calling thread's open no-OS brackets.
std::int32_t SP_STDCALL FaultlibGetNoOSDepth()
{
    KeepSystemError keep;
    return Library().NoOSDepth();
}

// FaultlibGetReportCount (FAULTLIB32.105): processed reports since load or reset.
std::int32_t SP_STDCALL FaultlibGetReportCount()
{
    return Library().ReportCount();
}

// FaultlibGetReport (FAULTLIB32.106): code and finished text of a recent report, 0 = latest.
Bool8 SP_STDCALL FaultlibGetReport(std::int32_t back, std::int32_t* code, std::uint8_t* text)
{
    core::Report report;
    if (code == nullptr || text == nullptr || !Library().LastReport(back, report))
        return 0;
    *code = report.Code;
    StorePString(text, report.Text);
    return 1;
}

// FaultlibGetCutCalls (FAULTLIB32.107): CutErrorFileIfNeed calls since load or reset.
std::int32_t SP_STDCALL FaultlibGetCutCalls()
{
    return Library().CutCalls();
}

// FaultlibSetErrorFile (FAULTLIB32.108): the error file from now on; null or "" = none.
void SP_STDCALL FaultlibSetErrorFile(const char* path)
{
    Library().SetErrorFile(path != nullptr ? path : "");
}

// FaultlibSetErrorFileLimit (FAULTLIB32.109): the size limit of the error file; below 1 ignored.
void SP_STDCALL FaultlibSetErrorFileLimit(std::int32_t bytes)
{
    Library().SetErrorFileLimit(bytes);
}

// FaultlibRaiseIn (FAULTLIB32.110): the next `count` calls of the named interface function
// with that report code (-1: any) raise at entry (0) or at return (1); count <= 0 disarms it, a
// null or empty name disarms all and zeroes the raise count.
void SP_STDCALL FaultlibRaiseIn(const char* function, std::int32_t reportCode, std::int32_t when, std::int32_t count)
{
    faultlib::dll::g_arming.Arm(function, reportCode, when, count);
}

// FaultlibGetRaiseCount (FAULTLIB32.111): exceptions raised by armed functions since load,
// reset or disarming all.
std::int32_t SP_STDCALL FaultlibGetRaiseCount()
{
    return faultlib::dll::g_arming.RaiseCount();
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&FaultlibSetRule), control::SetRuleFn> &&
                  std::is_same_v<decltype(&FaultlibSetDefaultRule), control::SetDefaultRuleFn> &&
                  std::is_same_v<decltype(&FaultlibReset), control::ResetFn> &&
                  std::is_same_v<decltype(&FaultlibGetProtocolDepth), control::GetProtocolDepthFn> &&
                  std::is_same_v<decltype(&FaultlibGetNoOSDepth), control::GetNoOSDepthFn> &&
                  std::is_same_v<decltype(&FaultlibGetReportCount), control::GetReportCountFn> &&
                  std::is_same_v<decltype(&FaultlibGetReport), control::GetReportFn> &&
                  std::is_same_v<decltype(&FaultlibGetCutCalls), control::GetCutCallsFn> &&
                  std::is_same_v<decltype(&FaultlibSetErrorFile), control::SetErrorFileFn> &&
                  std::is_same_v<decltype(&FaultlibSetErrorFileLimit), control::SetErrorFileLimitFn> &&
                  std::is_same_v<decltype(&FaultlibRaiseIn), control::RaiseInFn> &&
                  std::is_same_v<decltype(&FaultlibGetRaiseCount), control::GetRaiseCountFn>,
              "the control exports match FaultlibControl.h");
static_assert(control::kRaiseOnEntry == static_cast<std::int32_t>(core::RaisePoint::OnEntry) &&
                  control::kRaiseOnReturn == static_cast<std::int32_t>(core::RaisePoint::OnReturn) &&
                  control::kAnyReportCode == core::kAnyCode,
              "FaultlibRaiseIn's numbers are those of the arming");
