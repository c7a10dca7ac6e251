// The port driver as the device binds it: the look-up of its functions by name and the
// built-in defaults that stand in for the functions a port driver does not export.  The binary
// interface itself (function types, answers, the failed-write code) is abi/portdriver.h, named
// as portdriver:: everywhere.
#pragma once

#include <cstdint>

#include "abi/portdriver.h"

namespace driver {

class TDevice;

namespace port {

// Looks up every port-driver function but the open function in device.PortLibrary, in the
// order of the interface, and stores each address (null where the library has none).
void LookUpPortEntries(TDevice& device);

// Stores the built-in default in every entry that is still null and has one: after this only
// the open entry, PrintEscapeSeq, ChangeComProps and GetHandleInfo may be null.
void FillPortDefaults(TDevice& device);

// The defaults: queries answer false, OutputBufferCount 0, GetHandleString false, every other
// function does nothing.
Bool8 SP_STDCALL NoQuery(std::int32_t h);
std::int32_t SP_STDCALL NoCount(std::int32_t h);
void SP_STDCALL NoHandleCall(std::int32_t h);
void SP_STDCALL NoWrite(std::int32_t h, const std::uint8_t* data, std::int32_t length);
Bool8 SP_STDCALL NoHandleString(std::int32_t h, std::uint8_t* buffer, std::int32_t maximum);
void SP_STDCALL NoSetFlag(std::int32_t h, Bool8 on);
void SP_STDCALL NoSetInputCallBack(std::int32_t h, portdriver::InputCallbackFn code, void* userData);
void SP_STDCALL NoTwoWordCall(std::int32_t, std::int32_t);
void SP_STDCALL NoOutputBlock(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t);

}  // namespace port
}  // namespace driver
