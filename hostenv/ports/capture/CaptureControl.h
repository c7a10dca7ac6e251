// The control exports of the capture port driver (capture.dll, capturenoesc.dll), for test
// hosts and demonstrations: the printer state each port reports and what each port captured.
// Resolve them with GetProcAddress by the names below; all are stdcall, with ordinals from 100.
//
// "port" is a port index, the low byte of the port word the driver is opened with (0 to 255);
// the handle of an open port is its index.  Settings of a port hold from the moment they are
// made, whether the port is open or not, until CaptureReset.  A port outside 0 to 255 is
// ignored (setters) or answered with 0 / false.
#pragma once

#include <cstdint>

#include "abi/Stdcall.h"

namespace capture::control {

// void CaptureReset(void): every setting back to its default (folder too), every captured byte
// and log line forgotten.  Open ports stay open.
using ResetFn = void(SP_STDCALL*)();
constexpr const char* kReset = "CaptureReset";

// void CaptureSetFolder(const char* folder): the folder of the capture files from the next open
// on; null or "" = the default (the CAPTURE_FOLDER environment variable, else the folder of the
// host executable).
using SetFolderFn = void(SP_STDCALL*)(const char* folder);
constexpr const char* kSetFolder = "CaptureSetFolder";

// void CaptureSetOpenResult(int32 port, int32 result): a negative result is what every open of
// the port answers from now on (-1 base port in use, -2 illegal OS, others failure); 0 or more
// opens it normally again (the default).
using SetOpenResultFn = void(SP_STDCALL*)(std::int32_t port, std::int32_t result);
constexpr const char* kSetOpenResult = "CaptureSetOpenResult";

// void CaptureSetReady(int32 port, bool8 ready): ReadyForOutput's answer (default 1).
using SetReadyFn = void(SP_STDCALL*)(std::int32_t port, Bool8 ready);
constexpr const char* kSetReady = "CaptureSetReady";

// void CaptureSetPending(int32 port, int32 count): OutputBufferCount's answer until
// OutputBufferClear (default 0; any value, negative ones included).
using SetPendingFn = void(SP_STDCALL*)(std::int32_t port, std::int32_t count);
constexpr const char* kSetPending = "CaptureSetPending";

// void CaptureSetOutputStopped(int32 port, bool8 stopped): OutputTimeoutHappened's answer
// (default 0).
using SetOutputStoppedFn = void(SP_STDCALL*)(std::int32_t port, Bool8 stopped);
constexpr const char* kSetOutputStopped = "CaptureSetOutputStopped";

// void CaptureSetWriteFailures(int32 port, int32 count): the next count writes of the port fail
// (-1: every write until set again; 0: none, the default).  A failed write captures nothing and
// reports code 3658 to faultlib32.dll on the calling thread.
using SetWriteFailuresFn = void(SP_STDCALL*)(std::int32_t port, std::int32_t count);
constexpr const char* kSetWriteFailures = "CaptureSetWriteFailures";
constexpr std::int32_t kEveryWrite = -1;

// void CaptureSetWriteFailuresAfter(int32 port, int32 writes, int32 count): the next writes
// writes of the port go through, then count writes fail (-1: every write until set again).
using SetWriteFailuresAfterFn = void(SP_STDCALL*)(std::int32_t port, std::int32_t writes, std::int32_t count);
constexpr const char* kSetWriteFailuresAfter = "CaptureSetWriteFailuresAfter";

// int32 CaptureGetBytes(int32 port, uint8* buffer, int32 size): the bytes captured since the
// port's last open, in order; copies at most size of them and answers how many there are.
using GetBytesFn = std::int32_t(SP_STDCALL*)(std::int32_t port, std::uint8_t* buffer, std::int32_t size);
constexpr const char* kGetBytes = "CaptureGetBytes";

// int32 CaptureGetLogCount(int32 port): lines in the port's call log (since its last open);
// port kAllPorts: the log of every call of every port, with the calls on handles that name no
// open port (since load or CaptureReset).
using GetLogCountFn = std::int32_t(SP_STDCALL*)(std::int32_t port);
constexpr const char* kGetLogCount = "CaptureGetLogCount";
constexpr std::int32_t kAllPorts = -1;

// bool8 CaptureGetLogLine(int32 port, int32 index, char* buffer, int32 size): line index (from
// 0) of a log as a zero-ended text cut to size - 1 characters; 0 when there is no such line.
using GetLogLineFn = Bool8(SP_STDCALL*)(std::int32_t port, std::int32_t index, char* buffer, std::int32_t size);
constexpr const char* kGetLogLine = "CaptureGetLogLine";

// int32 CaptureSendInput(int32 port, const uint8* data, int32 length): delivers the bytes to
// the input callback of the open two-way port from a thread of the driver's own, one call per
// byte, and answers once the thread is done: the bytes delivered (0 without an open two-way
// port with a callback; fewer when the port is closed meanwhile).
using SendInputFn = std::int32_t(SP_STDCALL*)(std::int32_t port, const std::uint8_t* data, std::int32_t length);
constexpr const char* kSendInput = "CaptureSendInput";

// bool8 CaptureIsOpen(int32 port)
using IsOpenFn = Bool8(SP_STDCALL*)(std::int32_t port);
constexpr const char* kIsOpen = "CaptureIsOpen";

// int32 CaptureGetFilePath(int32 port, char* buffer, int32 size): the full path of the port's
// capture file (its log is the same path with ".log" for ".bin"), zero-ended and cut to
// size - 1 characters; answers the path's length, 0 when the port was never opened.
using GetFilePathFn = std::int32_t(SP_STDCALL*)(std::int32_t port, char* buffer, std::int32_t size);
constexpr const char* kGetFilePath = "CaptureGetFilePath";

}  // namespace capture::control
