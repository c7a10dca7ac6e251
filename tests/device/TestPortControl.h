// testport.dll, a port driver for the device tests that misbehaves on request, and its control
// exports (ordinals from 100).  testport_initonly.dll exports only InitPrinter;
// testport_noopen.dll exports everything but the two open functions.
//
// Every port-driver function of testport.dll first raises the structured exception
// kTestPortException (one parameter, kTestPortParameter) when it is the function named by
// TestPortRaiseIn.  The open functions answer the port index (the low byte of the port word);
// the queries answer what TestPortSetAnswers set, odd Booleans and negative counts included.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace testport {

constexpr std::uint32_t kTestPortException = 0xE0007777u;
constexpr std::uintptr_t kTestPortParameter = 0x55;

// void TestPortRaiseIn(const char* function): the function that raises from now on; null or
// "" for none.
using RaiseInFn = void(SP_STDCALL*)(const char* function);
constexpr const char* kRaiseIn = "TestPortRaiseIn";

// void TestPortSetAnswers(bool8 ready, int32 pending, bool8 stopped): the answers of
// ReadyForOutput, OutputBufferCount and OutputTimeoutHappened (defaults 1, 0, 0).
using SetAnswersFn = void(SP_STDCALL*)(Bool8 ready, std::int32_t pending, Bool8 stopped);
constexpr const char* kSetAnswers = "TestPortSetAnswers";

// int32 TestPortDeliverStale(uint32 byte): calls the last input callback given to
// SetInputCallBack with its user data, from a thread of its own, even after Close; answers 1
// when there was a callback.
using DeliverStaleFn = std::int32_t(SP_STDCALL*)(std::uint32_t byte);
constexpr const char* kDeliverStale = "TestPortDeliverStale";

// int32 TestPortCloseCalls(int32* lastHandle): the number of Close calls, and the handle of the
// last one.
using CloseCallsFn = std::int32_t(SP_STDCALL*)(std::int32_t* lastHandle);
constexpr const char* kCloseCalls = "TestPortCloseCalls";

}  // namespace testport
