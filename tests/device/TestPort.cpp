// testport.dll and its variants (TestPortControl.h).
#include <windows.h>

#include <string>

#include "abi/portdriver.h"
#include "tests/device/TestPortControl.h"

namespace {

// Answers the port-driver calls from a few globals, without opening a port or sending a byte. Each
// port function hands its own name to RaiseIfAsked before it answers or stores anything, except
// Close, which counts first. The control exports at the end set these globals or read them back,
// and DeliverStale also calls the stored callback. The state belongs to the DLL and not to a
// handle, so one setting affects every open port.
std::string gRaiseIn;
Bool8 gReady = 1;
std::int32_t gPending = 0;
Bool8 gStopped = 0;
portdriver::InputCallbackFn gCallback = nullptr;
void* gUserData = nullptr;
std::int32_t gCloseCalls = 0;
std::int32_t gLastClose = 0;

// Compares the whole name, case included. An empty gRaiseIn matches no function, which is how null
// switches raising off.
void RaiseIfAsked(const char* function)
{
    if (gRaiseIn != function)
        return;
    const ULONG_PTR parameter = testport::kTestPortParameter;
    // The flags are 0, so the exception is continuable: if a handler resumed execution, this would
    // return and the port function would go on to its normal answer.
    RaiseException(testport::kTestPortException, 0, 1, &parameter);
}

// Packs the callback, its user data and the byte behind the single pointer that CreateThread
// passes on.
struct StaleInput {
    portdriver::InputCallbackFn Callback;
    void* UserData;
    std::uint32_t Byte;
};

DWORD WINAPI DeliverOnItsOwnThread(void* parameter)
{
    const auto* input = static_cast<StaleInput*>(parameter);
    input->Callback(input->UserData, input->Byte);
    return 0;
}

}  // namespace

extern "C" {

// InitPrinter (TESTPORT.1): the port index.
std::int32_t SP_STDCALL InitPrinter(std::uint32_t portInfo, std::uint32_t)
{
    RaiseIfAsked("InitPrinter");
    // The result lies between 0 and 255, so this open never answers a negative handle; 0x0105
    // gives 5.
    return static_cast<std::int32_t>(portInfo & 0xFFu);
}

// InitTwoWay (TESTPORT.2): the port index.
std::int32_t SP_STDCALL InitTwoWay(std::uint32_t portInfo, std::uint32_t)
{
    RaiseIfAsked("InitTwoWay");
    return static_cast<std::int32_t>(portInfo & 0xFFu);
}

// ReadyForOutput (TESTPORT.3)
Bool8 SP_STDCALL ReadyForOutput(std::int32_t)
{
    RaiseIfAsked("ReadyForOutput");
    return gReady;
}

// OutputBufferCount (TESTPORT.4)
std::int32_t SP_STDCALL OutputBufferCount(std::int32_t)
{
    RaiseIfAsked("OutputBufferCount");
    return gPending;
}

// OutputTimeoutHappened (TESTPORT.5)
Bool8 SP_STDCALL OutputTimeoutHappened(std::int32_t)
{
    RaiseIfAsked("OutputTimeoutHappened");
    return gStopped;
}

// OutputBufferClear (TESTPORT.6)
void SP_STDCALL OutputBufferClear(std::int32_t) { RaiseIfAsked("OutputBufferClear"); }

// Print (TESTPORT.7): writes nothing.
void SP_STDCALL Print(std::int32_t, const std::uint8_t*, std::int32_t) { RaiseIfAsked("Print"); }

// PrintEscapeSeq (TESTPORT.8): writes nothing.
void SP_STDCALL PrintEscapeSeq(std::int32_t, const std::uint8_t*, std::int32_t) { RaiseIfAsked("PrintEscapeSeq"); }

// Close (TESTPORT.9): counted.
void SP_STDCALL Close(std::int32_t h)
{
    // Counted before the possible raise, so a Close that raises still shows in TestPortCloseCalls.
    ++gCloseCalls;
    gLastClose = h;
    RaiseIfAsked("Close");
}

// SetCheckDSR (TESTPORT.10)
void SP_STDCALL SetCheckDSR(std::int32_t, Bool8) { RaiseIfAsked("SetCheckDSR"); }

// SetCheckCTS (TESTPORT.11)
void SP_STDCALL SetCheckCTS(std::int32_t, Bool8) { RaiseIfAsked("SetCheckCTS"); }

// SetInputCallBack (TESTPORT.12): kept, and never forgotten.
void SP_STDCALL SetInputCallBack(std::int32_t, portdriver::InputCallbackFn code, void* userData)
{
    // A raise here leaves the previous callback and user data in place.
    RaiseIfAsked("SetInputCallBack");
    gCallback = code;
    gUserData = userData;
}

// TestPortRaiseIn (TESTPORT.100)
void SP_STDCALL TestPortRaiseIn(const char* function) { gRaiseIn = function != nullptr ? function : ""; }

// TestPortSetAnswers (TESTPORT.101)
void SP_STDCALL TestPortSetAnswers(Bool8 ready, std::int32_t pending, Bool8 stopped)
{
    gReady = ready;
    gPending = pending;
    gStopped = stopped;
}

// TestPortDeliverStale (TESTPORT.102)
std::int32_t SP_STDCALL TestPortDeliverStale(std::uint32_t byte)
{
    // The answer 0 covers two cases: no callback was stored, or the thread could not be started.
    if (gCallback == nullptr)
        return 0;
    StaleInput input{gCallback, gUserData, byte};
    HANDLE thread = CreateThread(nullptr, 0, DeliverOnItsOwnThread, &input, 0, nullptr);
    if (thread == nullptr)
        return 0;
    // The thread reads input from this stack frame, so the function must not return earlier. The
    // wait has no time limit; a caller that holds something the callback needs would hang here.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return 1;
}

// TestPortCloseCalls (TESTPORT.103)
std::int32_t SP_STDCALL TestPortCloseCalls(std::int32_t* lastHandle)
{
    // Before the first Close this gives 0, the same as after closing handle 0, so the count has to
    // be read with it.
    if (lastHandle != nullptr)
        *lastHandle = gLastClose;
    return gCloseCalls;
}

}  // extern "C"
