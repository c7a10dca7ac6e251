// Binding the port driver's functions by name, and the defaults for the missing ones.
#include "driver/PortDriver.h"

#include "config/Loader.h"
#include "driver/TDevice.h"

namespace driver::port {

namespace {

template <class Fn>
void LookUp(config::ModuleHandle library, const char* name, Fn& entry)
{
    entry = config::FindEntryAs<Fn>(library, name);
}

template <class Fn>
void Default(Fn& entry, Fn fallback)
{
    if (entry == nullptr)
        entry = fallback;
}

}  // namespace

void LookUpPortEntries(TDevice& d)
{
    const config::ModuleHandle library = d.PortLibrary;
    LookUp(library, "ReadyForOutput", d.ReadyForOutputEntry);
    LookUp(library, "OutputBufferCount", d.OutputBufferCountEntry);
    LookUp(library, "OutputTimeoutHappened", d.OutputTimeoutHappenedEntry);
    LookUp(library, "OutputBufferClear", d.OutputBufferClearEntry);
    LookUp(library, "Print", d.PrintEntry);
    LookUp(library, "PrintEscapeSeq", d.PrintEscapeSeqEntry);
    LookUp(library, "Close", d.CloseEntry);
    LookUp(library, "GetHandleString", d.GetHandleStringEntry);
    LookUp(library, "SetCheckDSR", d.SetCheckDSREntry);
    LookUp(library, "SetCheckCTS", d.SetCheckCTSEntry);
    LookUp(library, "SetInputCallBack", d.SetInputCallBackEntry);
    LookUp(library, "StartInputTimeout", d.StartInputTimeoutEntry);
    LookUp(library, "OutputBlock", d.OutputBlockEntry);
    LookUp(library, "InputTimeoutHappened", d.InputTimeoutHappenedEntry);
    LookUp(library, "OutputRestart", d.OutputRestartEntry);
    LookUp(library, "NoIRQInputOneByte", d.NoIRQInputOneByteEntry);
    LookUp(library, "ChangeComProps", d.ChangeComPropsEntry);
    LookUp(library, "GetHandleInfo", d.GetHandleInfoEntry);
    LookUp(library, "SetDTR", d.SetDTREntry);
    LookUp(library, "SetRTS", d.SetRTSEntry);
}

void FillPortDefaults(TDevice& d)
{
    Default(d.ReadyForOutputEntry, NoQuery);
    Default(d.OutputBufferCountEntry, NoCount);
    Default(d.OutputTimeoutHappenedEntry, NoQuery);
    Default(d.OutputBufferClearEntry, NoHandleCall);
    Default(d.PrintEntry, NoWrite);
    Default(d.CloseEntry, NoHandleCall);
    Default(d.GetHandleStringEntry, NoHandleString);
    Default(d.SetCheckDSREntry, NoSetFlag);
    Default(d.SetCheckCTSEntry, NoSetFlag);
    Default(d.SetInputCallBackEntry, NoSetInputCallBack);
    Default(d.StartInputTimeoutEntry, NoTwoWordCall);
    Default(d.OutputBlockEntry, NoOutputBlock);
    Default(d.InputTimeoutHappenedEntry, NoQuery);
    Default(d.OutputRestartEntry, NoHandleCall);
    Default(d.NoIRQInputOneByteEntry, NoQuery);
    Default(d.SetDTREntry, NoTwoWordCall);
    Default(d.SetRTSEntry, NoTwoWordCall);
}

Bool8 SP_STDCALL NoQuery(std::int32_t) { return 0; }
std::int32_t SP_STDCALL NoCount(std::int32_t) { return 0; }
void SP_STDCALL NoHandleCall(std::int32_t) {}
void SP_STDCALL NoWrite(std::int32_t, const std::uint8_t*, std::int32_t) {}
Bool8 SP_STDCALL NoHandleString(std::int32_t, std::uint8_t*, std::int32_t) { return 0; }
void SP_STDCALL NoSetFlag(std::int32_t, Bool8) {}
void SP_STDCALL NoSetInputCallBack(std::int32_t, InputCallbackFn, void*) {}
void SP_STDCALL NoTwoWordCall(std::int32_t, std::int32_t) {}
void SP_STDCALL NoOutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}

}  // namespace driver::port
