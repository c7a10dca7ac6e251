// The error library inside the calling process: one core Library on the host services of this
// tree, per-thread state in thread_local storage.
#include "hostenv/faultlib32/InProcess.h"

#include <memory>

#include "hostenv/faultlib32/core/Library.h"
#include "hostenv/faultlib32/host/HostServices.h"

namespace faultlib::inprocess {

namespace {

// Offers the error library as a table of plain functions and as direct calls for setting rules and
// inspecting results. Apart from Table, these calls go through Library() to one shared
// core::Library, so a rule set directly also governs calls made through the table. That library
// gets its clock, thread number and per-thread state from this platform class, and its lock and
// file sink from the host services.
class InProcessPlatform final : public core::Platform {
public:
    std::string LocalTimeText() override { return host::LocalTimeText(); }
    std::uint32_t TickCount() noexcept override { return host::TickCount(); }
    std::uint32_t CurrentThreadId() noexcept override { return host::CurrentThreadId(); }
    core::ThreadState& CurrentThreadState() noexcept override
    {
        // Made when a thread first asks and destroyed when that thread ends, so no slot or list
        // has to be managed here.
        thread_local core::ThreadState state;
        return state;
    }
};

// Member order matters: members are built from top to bottom and destroyed in reverse, so Library
// is created after the platform, lock and sink it is given and is gone before them.
struct Instance {
    InProcessPlatform Platform;
    std::unique_ptr<core::Lock> Lock = host::MakeSystemLock();
    std::unique_ptr<core::FileSink> Sink = host::MakeSystemFileSink();
    core::Library Library{Platform, *Sink, *Lock};
};

core::Library& Library()
{
    // Built on the first call; the language makes other threads wait until that initialization is
    // done.
    static Instance instance;
    return instance.Library;
}

// Translates the public rule into the core's own enum, so the two need not share numeric values. A
// value outside the three enumerators matches no case and ends up as Log.
core::Rule CoreRule(Rule rule)
{
    switch (rule) {
    case Rule::Ignore: return core::Rule::Ignore;
    case Rule::Raise: return core::Rule::Raise;
    case Rule::Log: break;
    }
    return core::Rule::Log;
}

std::int32_t SP_STDCALL GetErrorInfoSize() { return Library().GetErrorInfoSize(); }
ErrorInfo* SP_STDCALL GetErrorInfoPtr() { return Library().GetErrorInfoPtr(); }
// The unnamed last parameter belongs to the table's function signature; its value is dropped here.
void SP_STDCALL ProcessErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t)
{
    Library().ProcessErrorRec(record, raise);
}
void SP_STDCALL ProcessFormatErrorRec(const ErrorRec* record, Bool8* raise, std::int32_t, const FmtArg* args,
                                      std::int32_t lastIndex)
{
    Library().ProcessFormatErrorRec(record, raise, args, lastIndex);
}
Bool8 SP_STDCALL NeedProcessForCode(std::int32_t code) { return Library().NeedProcessForCode(code); }
void SP_STDCALL CutErrorFileIfNeed() { Library().CutErrorFileIfNeed(); }
void SP_STDCALL IgnoreError(std::int32_t code) { Library().IgnoreError(code); }
void SP_STDCALL ExceptError(std::int32_t code) { Library().ExceptError(code); }
void SP_STDCALL ClearErrorSpecials(std::int32_t code) { Library().ClearErrorSpecials(code); }
void SP_STDCALL EnterProtocolStack() { Library().EnterProtocolStack(); }
void SP_STDCALL LeaveProtocolStack() { Library().LeaveProtocolStack(); }
std::int32_t SP_STDCALL LastError() { return Library().LastError(); }
void SP_STDCALL EnterNoOSMode(const char* name) { Library().EnterNoOSMode(name); }
// The argument is ignored, as the core's NoOSMode takes none.
void SP_STDCALL NoOSMode(std::int32_t) { Library().NoOSMode(); }

// Filled by position, so the order has to follow the fields of faultlib::Api. IgnoreError,
// ExceptError and ClearErrorSpecials share one signature, so swapping them would still compile.
constexpr faultlib::Api kTable = {
    GetErrorInfoSize, GetErrorInfoPtr,    ProcessErrorRec,    ProcessFormatErrorRec, NeedProcessForCode,
    CutErrorFileIfNeed, IgnoreError,      ExceptError,        ClearErrorSpecials,    EnterProtocolStack,
    LeaveProtocolStack, LastError,        EnterNoOSMode,      NoOSMode,
};

}  // namespace

const faultlib::Api& Table() { return kTable; }

void SetRule(std::int32_t code, Rule rule) { Library().SetRule(code, CoreRule(rule)); }

void ClearRule(std::int32_t code) { Library().ClearRule(code); }

void SetDefaultRule(Rule rule) { Library().SetDefaultRule(CoreRule(rule)); }

// Goes back to a default-constructed configuration; neither a settings file nor the environment is
// consulted here.
void Reset() { Library().Reset(core::Configuration{}); }

int ProtocolDepth() { return Library().ProtocolDepth(); }

int NoOSDepth() { return Library().NoOSDepth(); }

std::string NoOSName() { return Library().NoOSName(); }

int ReportCount() { return Library().ReportCount(); }

// Fills code and text only when the core finds a report; on false both keep what the caller had in
// them.
bool LastReport(int back, std::int32_t& code, std::string& text)
{
    core::Report report;
    if (!Library().LastReport(back, report))
        return false;
    code = report.Code;
    text = report.Text;
    return true;
}

int CutCalls() { return Library().CutCalls(); }

void SetErrorFile(const std::string& path) { Library().SetErrorFile(path); }

void SetErrorFileLimit(std::int64_t bytes) { Library().SetErrorFileLimit(bytes); }

}  // namespace faultlib::inprocess
