// The port driver's functions as one table: each one's exported name, the field of the device
// that keeps it, and the built-in default for a port driver that does not export it.  The
// look-up, the defaults and the tests all walk this table.
#pragma once

#include <tuple>

#include "driver/PortDriver.h"
#include "driver/TDevice.h"

namespace driver::port {

template <class Fn>
struct Entry {
    const char* Name;
    Fn TDevice::*Member;
    Fn Default;  // null: a device without the function keeps null
};

// Every function but the open function, in the order of the interface (the order of the
// look-up).
inline const auto& Entries()
{
    static const auto table = std::make_tuple(
        Entry<QueryFn>{"ReadyForOutput", &TDevice::ReadyForOutputEntry, NoQuery},
        Entry<CountFn>{"OutputBufferCount", &TDevice::OutputBufferCountEntry, NoCount},
        Entry<QueryFn>{"OutputTimeoutHappened", &TDevice::OutputTimeoutHappenedEntry, NoQuery},
        Entry<HandleFn>{"OutputBufferClear", &TDevice::OutputBufferClearEntry, NoHandleCall},
        Entry<WriteFn>{"Print", &TDevice::PrintEntry, NoWrite},
        Entry<WriteFn>{"PrintEscapeSeq", &TDevice::PrintEscapeSeqEntry, nullptr},
        Entry<HandleFn>{"Close", &TDevice::CloseEntry, NoHandleCall},
        Entry<HandleStringFn>{"GetHandleString", &TDevice::GetHandleStringEntry, NoHandleString},
        Entry<SetFlagFn>{"SetCheckDSR", &TDevice::SetCheckDSREntry, NoSetFlag},
        Entry<SetFlagFn>{"SetCheckCTS", &TDevice::SetCheckCTSEntry, NoSetFlag},
        Entry<SetInputCallBackFn>{"SetInputCallBack", &TDevice::SetInputCallBackEntry, NoSetInputCallBack},
        Entry<TwoWordFn>{"StartInputTimeout", &TDevice::StartInputTimeoutEntry, NoTwoWordCall},
        Entry<OutputBlockFn>{"OutputBlock", &TDevice::OutputBlockEntry, NoOutputBlock},
        Entry<QueryFn>{"InputTimeoutHappened", &TDevice::InputTimeoutHappenedEntry, NoQuery},
        Entry<HandleFn>{"OutputRestart", &TDevice::OutputRestartEntry, NoHandleCall},
        Entry<QueryFn>{"NoIRQInputOneByte", &TDevice::NoIRQInputOneByteEntry, NoQuery},
        Entry<UncalledFn>{"ChangeComProps", &TDevice::ChangeComPropsEntry, nullptr},
        Entry<UncalledFn>{"GetHandleInfo", &TDevice::GetHandleInfoEntry, nullptr},
        Entry<TwoWordFn>{"SetDTR", &TDevice::SetDTREntry, NoTwoWordCall},
        Entry<TwoWordFn>{"SetRTS", &TDevice::SetRTSEntry, NoTwoWordCall});
    return table;
}

// Calls visit(entry) for each entry, in order.
template <class Visit>
void ForEachEntry(Visit&& visit)
{
    std::apply([&](const auto&... entry) { (visit(entry), ...); }, Entries());
}

}  // namespace driver::port
