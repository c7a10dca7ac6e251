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
        Entry<portdriver::QueryFn>{"ReadyForOutput", &TDevice::ReadyForOutputEntry, NoQuery},
        Entry<portdriver::CountFn>{"OutputBufferCount", &TDevice::OutputBufferCountEntry, NoCount},
        Entry<portdriver::QueryFn>{"OutputTimeoutHappened", &TDevice::OutputTimeoutHappenedEntry, NoQuery},
        Entry<portdriver::HandleFn>{"OutputBufferClear", &TDevice::OutputBufferClearEntry, NoHandleCall},
        Entry<portdriver::WriteFn>{"Print", &TDevice::PrintEntry, NoWrite},
        Entry<portdriver::WriteFn>{"PrintEscapeSeq", &TDevice::PrintEscapeSeqEntry, nullptr},
        Entry<portdriver::HandleFn>{"Close", &TDevice::CloseEntry, NoHandleCall},
        Entry<portdriver::HandleStringFn>{"GetHandleString", &TDevice::GetHandleStringEntry, NoHandleString},
        Entry<portdriver::SetFlagFn>{"SetCheckDSR", &TDevice::SetCheckDSREntry, NoSetFlag},
        Entry<portdriver::SetFlagFn>{"SetCheckCTS", &TDevice::SetCheckCTSEntry, NoSetFlag},
        Entry<portdriver::SetInputCallBackFn>{"SetInputCallBack", &TDevice::SetInputCallBackEntry, NoSetInputCallBack},
        Entry<portdriver::TwoWordFn>{"StartInputTimeout", &TDevice::StartInputTimeoutEntry, NoTwoWordCall},
        Entry<portdriver::OutputBlockFn>{"OutputBlock", &TDevice::OutputBlockEntry, NoOutputBlock},
        Entry<portdriver::QueryFn>{"InputTimeoutHappened", &TDevice::InputTimeoutHappenedEntry, NoQuery},
        Entry<portdriver::HandleFn>{"OutputRestart", &TDevice::OutputRestartEntry, NoHandleCall},
        Entry<portdriver::QueryFn>{"NoIRQInputOneByte", &TDevice::NoIRQInputOneByteEntry, NoQuery},
        Entry<portdriver::UncalledFn>{"ChangeComProps", &TDevice::ChangeComPropsEntry, nullptr},
        Entry<portdriver::UncalledFn>{"GetHandleInfo", &TDevice::GetHandleInfoEntry, nullptr},
        Entry<portdriver::TwoWordFn>{"SetDTR", &TDevice::SetDTREntry, NoTwoWordCall},
        Entry<portdriver::TwoWordFn>{"SetRTS", &TDevice::SetRTSEntry, NoTwoWordCall});
    return table;
}

// Calls visit(entry) for each entry, in order.
template <class Visit>
void ForEachEntry(Visit&& visit)
{
    std::apply([&](const auto&... entry) { (visit(entry), ...); }, Entries());
}

}  // namespace driver::port
