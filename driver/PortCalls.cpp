// The device's guarded queries of the port driver.
#include <array>
#include <cstddef>

#include "abi/PString.h"
#include "diagnostics/ForeignCall.h"
#include "driver/TDevice.h"

namespace driver {
namespace {

// GetHandleString is told that the buffer holds 256 bytes; the rest is slack, so that a port
// driver that writes a little past its maximum does not overwrite the stack.
constexpr std::size_t kHandleStringSlack = 768;

}  // namespace

bool TDevice::PortReady()
{
    return diagnostics::Foreign([this] { return ReadyForOutputEntry(PortHandle); }) != 0;
}

std::int32_t TDevice::PortPending()
{
    return diagnostics::Foreign([this] { return OutputBufferCountEntry(PortHandle); });
}

bool TDevice::PortOutputStopped()
{
    return diagnostics::Foreign([this] { return OutputTimeoutHappenedEntry(PortHandle); }) != 0;
}

bool TDevice::PortHandleString(std::string& text)
{
    std::array<std::uint8_t, kPStringBufferSize + kHandleStringSlack> buffer{};
    const Bool8 answer = diagnostics::Foreign([&] {
        return GetHandleStringEntry(PortHandle, buffer.data(), static_cast<std::int32_t>(kPStringMax));
    });
    if (answer == 0)
        return false;
    // The length byte cannot exceed 255, so the text never reaches past the 256 bytes the
    // port driver was given; an overlong answer is cut there.
    text = LoadPString(buffer.data());
    return true;
}

}  // namespace driver
