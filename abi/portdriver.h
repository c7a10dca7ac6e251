// Binary interface of a port driver: the function types of its exports, the answers of its
// open functions, and the error code of a failed write.  The driver, the
// port drivers of this repository and their tests all include this header.
//
// A port driver is a library of the host environment, one per device number, named by the
// port binding.  Every function is stdcall and exported by plain name; h is the port handle
// the open function answered.  Booleans are one byte; as a result only the low byte of EAX
// counts (Bool8), as an argument only the low byte of the 32-bit slot.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace portdriver {

// int32 InitPrinter / InitTwoWay(uint32 portInfo, uint32 lineSpeed): the port handle (>= 0),
// or one of the open answers below (any other negative value is a failure too).
using OpenFn = std::int32_t(SP_STDCALL*)(std::uint32_t portInfo, std::uint32_t lineSpeed);
// bool8 ReadyForOutput, OutputTimeoutHappened, InputTimeoutHappened, NoIRQInputOneByte(h)
using QueryFn = Bool8(SP_STDCALL*)(std::int32_t h);
// int32 OutputBufferCount(h): bytes still waiting to be sent
using CountFn = std::int32_t(SP_STDCALL*)(std::int32_t h);
// void OutputBufferClear, Close, OutputRestart(h)
using HandleFn = void(SP_STDCALL*)(std::int32_t h);
// void Print, PrintEscapeSeq(h, data, length); a failed write is reported as kWriteFailedCode
using WriteFn = void(SP_STDCALL*)(std::int32_t h, const std::uint8_t* data, std::int32_t length);
// bool8 GetHandleString(h, buffer of 256 bytes, 255): a pstr describing the port
using HandleStringFn = Bool8(SP_STDCALL*)(std::int32_t h, std::uint8_t* buffer, std::int32_t maximum);
// void SetCheckDSR, SetCheckCTS(h, bool8 on)
using SetFlagFn = void(SP_STDCALL*)(std::int32_t h, Bool8 on);
// void Callback(void* userData, uint32 byte): the input callback; only the low byte counts
using InputCallbackFn = void(SP_STDCALL*)(void* userData, std::uint32_t byte);
// void SetInputCallBack(h, callback, userData)
using SetInputCallBackFn = void(SP_STDCALL*)(std::int32_t h, InputCallbackFn code, void* userData);
// void StartInputTimeout, SetDTR, SetRTS(int32, int32)
using TwoWordFn = void(SP_STDCALL*)(std::int32_t, std::int32_t);
// void OutputBlock(six int32)
using OutputBlockFn = void(SP_STDCALL*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        std::int32_t);
// ChangeComProps, GetHandleInfo: only looked up, never called.
using UncalledFn = void (*)();

// Every answer of the open functions besides a handle (>= 0), for every port driver of this
// repository; another port driver may answer other negatives, which mean a failure.
//
// The caller asked wrong: the port word or the line speed names what cannot be opened.
constexpr std::int32_t kBasePortUsed = -1;     // the port is already open (through the driver, or by another program)
constexpr std::int32_t kOpenNoPort = -3;       // no such port: no COM port of that index, no netport.ini entry for it
constexpr std::int32_t kOpenBadSettings = -4;  // the line speed is not valid, or the device refused the settings
// The system failed: the same open may succeed later.
constexpr std::int32_t kIllegalOS = -2;        // the driver does not run on this operating system
constexpr std::int32_t kOpenNoResources = -5;  // memory, events, threads or sockets could not be had
constexpr std::int32_t kOpenNotResolved = -6;  // the printer's host name was not resolved
constexpr std::int32_t kOpenRefused = -7;      // the printer's host refused: nothing listens at the port
constexpr std::int32_t kOpenUnreachable = -8;  // no answer within the connect time-out, or unreachable

// The code with which a port driver reports a failed write to the error library.
constexpr std::int32_t kWriteFailedCode = 3658;

// Names of the open functions.
constexpr const char* kOpenTwoWayName = "InitTwoWay";
constexpr const char* kOpenName = "InitPrinter";

}  // namespace portdriver
