// The device's output, status, cancel and drawer operations.
#include <cstddef>
#include <string>

#include "abi/sp298.h"
#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ForeignCall.h"
#include "driver/TDevice.h"
#include "format/Commands.h"
#include "tasks/Waits.h"

namespace driver {
namespace {

// The longest drawer sequence sent.
constexpr std::size_t kMaxDrawerBytes = 255;

}  // namespace

bool TDevice::UsesEscapeOutput() const { return PrintEscapeSeqEntry != nullptr; }

bool TDevice::OutputBytes(const std::uint8_t* data, std::int32_t length)
{
    return SendThroughPort(PrintEntry, data, length);
}

bool TDevice::OutputEscape(const std::uint8_t* data, std::int32_t length, std::int32_t /*chunkMode*/)
{
    if (PrintEscapeSeqEntry == nullptr)
        return false;
    return SendThroughPort(PrintEscapeSeqEntry, data, length);
}

bool TDevice::SendThroughPort(portdriver::WriteFn write, const std::uint8_t* data, std::int32_t length)
{
    // Entering and leaving the bracket clears the thread's last error, so only a failure
    // reported by this write is seen after it.  The four foreign calls in one guarded stretch:
    // nothing of the driver's is held in between.
    const faultlib::Api& library = diagnostics::ErrorLibraryTable();
    return diagnostics::Foreign([&] {
               library.EnterProtocolStack();
               library.LeaveProtocolStack();
               write(PortHandle, data, length);
               return library.LastError();
           }) != portdriver::kWriteFailedCode;
}

void TDevice::Delay(std::int32_t milliseconds)
{
    if (milliseconds > 0)
        tasks::TaskSleep(static_cast<std::uint32_t>(milliseconds));
}

void TDevice::FillStatus(std::uint8_t* status)
{
    // The port driver's two answers in one guarded stretch: nothing of the driver's is held
    // between the calls, which stay the same calls in the same order.
    std::int32_t pending = 0;
    Bool8 answer = 0;
    diagnostics::Foreign([&] {
        pending = OutputBufferCountEntry(PortHandle);
        answer = pending != 0 ? OutputTimeoutHappenedEntry(PortHandle) : ReadyForOutputEntry(PortHandle);
    });
    if (pending != 0) {
        status[offsetof(StatusRecord, BufNotEmpty)] = 1;
        status[offsetof(StatusRecord, OutStopped)] = ToBool8(answer != 0);
    } else {
        status[offsetof(StatusRecord, NotReady)] = ToBool8(answer == 0);
    }
}

void TDevice::CancelOutput(std::uint8_t /*how*/)
{
    if (PortPending() > 0)
        diagnostics::ReportErrorFmt(diagnostics::kTraceCode, "Prn %d. Cancel print.",
                                    diagnostics::FmtArgs().Int(PortHandle));
    diagnostics::Foreign([this] { OutputBufferClearEntry(PortHandle); });
}

void TDevice::OpenDrawerPulse(std::int32_t drawer)
{
    std::string bytes;
    if (drawer == 0)
        ExpandCommand(format::command::kOpenDrawer, {}, bytes);
    else
        ExpandCommand(format::command::kOpenDrawerPin, std::to_string(drawer), bytes);
    if (bytes.size() > kMaxDrawerBytes)
        bytes.resize(kMaxDrawerBytes);
    if (!bytes.empty())
        SendCommandBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
}

}  // namespace driver
