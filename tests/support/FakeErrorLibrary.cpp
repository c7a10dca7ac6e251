// The fake error library's functions, bound to the one installed instance.
#include "tests/support/FakeErrorLibrary.h"

#include <cstring>

#include "abi/PString.h"
#include "diagnostics/ErrorLibrary.h"

namespace testing_support {

// These functions stand in for the error library behind a table of plain function pointers, which
// have no object argument, so they find their state through this pointer. It is set for the
// lifetime of one instance, and a call outside that lifetime would dereference null. Both report
// functions end in Handle, which first gives a scripted raise its chance, then files the report as
// ignored or processed; only a processed one fills the info block and can ask for a raise.
FakeErrorLibrary* FakeErrorLibrary::Current = nullptr;

namespace {

FakeErrorLibrary& Lib() { return *FakeErrorLibrary::Current; }

// Replaces %d and %s in order, choosing the conversion by the argument's tag, not by the letter.
// lastIndex is inclusive, so -1 means no arguments; placeholders beyond it stay as they are: "%d
// of %d" with lastIndex 0 and the value 3 gives "3 of %d".
std::string Fill(const std::string& format, const FmtArg* args, std::int32_t lastIndex)
{
    std::string out;
    std::int32_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 's') &&
            next <= lastIndex) {
            const FmtArg& arg = args[next++];
            // Only the low 32 bits count, read as signed: FFFFFFFF prints as -1.
            if (arg.Tag == kFmtTagInt)
                out += std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(arg.Value)));
            else if (arg.Tag == kFmtTagPString)
                out += LoadPString(reinterpret_cast<const std::uint8_t*>(arg.Value));
            else
                out += "<?>";
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void Handle(const ErrorRec* record, Bool8* raise, const FmtArg* args, std::int32_t lastIndex, bool formatted)
{
    FakeErrorLibrary& lib = Lib();
    const std::string function = formatted ? "ProcessFormatErrorRec" : "ProcessErrorRec";
    // A raise can be scripted for the function or for one code in it. Both checks come before
    // anything is stored, so a report that raises here leaves no trace in the lists.
    lib.Raises.At(function);
    lib.Raises.At(function + " " + std::to_string(record->ErrorCode));
    *raise = 0;
    SeenReport seen;
    std::memcpy(&seen.Record, record, sizeof seen.Record);
    seen.Formatted = formatted;
    seen.LastIndex = lastIndex;
    const std::string format = LoadPString(record->ErrorText);
    seen.Text = formatted ? Fill(format, args, lastIndex) : format;
    // An ignored report returns early: the info block keeps the previous error and the raise flag
    // stays 0.
    if (lib.IgnoredCodes.count(record->ErrorCode) != 0) {
        lib.Ignored.push_back(seen);
        return;
    }
    auto* info = reinterpret_cast<ErrorInfo*>(lib.Block().data());
    info->InfoCode = record->ErrorCode;
    StorePString(info->InfoText, seen.Text);
    lib.Reports.push_back(seen);
    *raise = ToBool8(lib.RaiseCodes.count(record->ErrorCode) != 0);
}

std::int32_t SP_STDCALL GetSize()
{
    Lib().Calls.push_back("GetErrorInfoSize");
    return Lib().InfoSize;
}
ErrorInfo* SP_STDCALL GetPtr()
{
    Lib().Raises.At("GetErrorInfoPtr");
    return reinterpret_cast<ErrorInfo*>(Lib().Block().data());
}
void SP_STDCALL Process(const ErrorRec* r, Bool8* raise, std::int32_t) { Handle(r, raise, nullptr, -1, false); }
void SP_STDCALL ProcessFormat(const ErrorRec* r, Bool8* raise, std::int32_t, const FmtArg* args, std::int32_t last)
{
    Handle(r, raise, args, last, true);
}
Bool8 SP_STDCALL NeedProcess(std::int32_t code) { return ToBool8(Lib().IgnoredCodes.count(code) == 0); }
void SP_STDCALL Cut() { ++Lib().CutCalls; }
void SP_STDCALL Ignore(std::int32_t code)
{
    Lib().Calls.push_back("IgnoreError " + std::to_string(code));
    Lib().IgnoredCodes.insert(code);
}
void SP_STDCALL Except(std::int32_t code)
{
    Lib().Calls.push_back("ExceptError " + std::to_string(code));
    Lib().Excepted.push_back(code);
}
void SP_STDCALL Clear(std::int32_t code) { Lib().Cleared.push_back(code); }
void SP_STDCALL EnterProtocol()
{
    // Raises before counting, so a failed entry leaves the depth unchanged; LeaveProtocol counts
    // first, so its raise comes with the depth already lowered.
    Lib().Raises.At("EnterProtocolStack");
    ++Lib().ProtocolDepth;
}
void SP_STDCALL LeaveProtocol()
{
    --Lib().ProtocolDepth;
    Lib().Raises.At("LeaveProtocolStack");
}
std::int32_t SP_STDCALL Last() { return 0; }
void SP_STDCALL EnterNoOS(const char*) { ++Lib().NoOSDepth; }
void SP_STDCALL LeaveNoOS(std::int32_t) { --Lib().NoOSDepth; }

// The entries are matched to the table's fields by position alone; several share a signature, so a
// swap could compile unnoticed.
const faultlib::Api kTable = {GetSize, GetPtr,        Process,       ProcessFormat, NeedProcess,
                              Cut,     Ignore,        Except,        Clear,         EnterProtocol,
                              LeaveProtocol, Last,    EnterNoOS,     LeaveNoOS};

}  // namespace

// The block is larger than the default InfoSize of 512, which is only the size reported to
// callers.
FakeErrorLibrary::FakeErrorLibrary() : InfoBlock(4096, 0)
{
    // Set before the table is installed, since its functions need the instance; the destructor
    // goes the other way round.
    Current = this;
    diagnostics::SetErrorLibrary(&kTable);
}

FakeErrorLibrary::~FakeErrorLibrary()
{
    diagnostics::SetErrorLibrary(nullptr);
    Current = nullptr;
}

std::vector<SeenReport> FakeErrorLibrary::ReportsOf(std::int32_t code) const
{
    std::vector<SeenReport> result;
    for (const SeenReport& r : Reports)
        if (r.Record.ErrorCode == code)
            result.push_back(r);
    return result;
}

}  // namespace testing_support
