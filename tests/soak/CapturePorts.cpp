// Loading and use of a capture port driver's control exports.
#include "tests/soak/CapturePorts.h"

#include "hostenv/ports/capture/core/CaptureCore.h"

namespace soak {

// The other methods call these pointers unchecked, so they may be used only after Load has
// returned true, which takes every export. FileName keeps the pointer, not a copy: the string must
// outlive this object.
bool CapturePorts::Load(const char* fileName)
{
    FileName = fileName;
    if (!LoadModule(fileName))
        return false;
    namespace c = capture::control;
    Resolve(SetFolder, c::kSetFolder);
    Resolve(SetReady, c::kSetReady);
    Resolve(SetPending, c::kSetPending);
    Resolve(SetOutputStopped, c::kSetOutputStopped);
    Resolve(SetWriteFailures, c::kSetWriteFailures);
    Resolve(GetBytes, c::kGetBytes);
    Resolve(GetLogCount, c::kGetLogCount);
    Resolve(IsOpen, c::kIsOpen);
    Resolve(OutputBufferCount, "OutputBufferCount");
    return SetFolder && SetReady && SetPending && SetOutputStopped && SetWriteFailures && GetBytes && GetLogCount &&
           IsOpen && OutputBufferCount;
}

std::size_t CapturePorts::ByteCount(std::int32_t port) const
{
    // With no buffer and size 0 the return value is taken as the number of captured bytes.
    return static_cast<std::size_t>(GetBytes(port, nullptr, 0));
}

std::string CapturePorts::Bytes(std::int32_t port, std::size_t from) const
{
    std::string all(ByteCount(port), '\0');
    if (!all.empty()) {
        // Bytes that arrive meanwhile are left for the next look.
        const auto copied = static_cast<std::size_t>(
            GetBytes(port, reinterpret_cast<std::uint8_t*>(&all[0]), static_cast<std::int32_t>(all.size())));
        // Cuts off the zero fill when fewer bytes came than were counted.
        if (copied < all.size())
            all.resize(copied);
    }
    // With 10 bytes captured, from 4 gives the last 6, and from 10 or more gives an empty string.
    return from < all.size() ? all.substr(from) : std::string();
}

void CapturePorts::FillCallLog() const
{
    // A handle of no open port: the call is only logged.
    constexpr std::int32_t kNoPort = -1;
    // Ends at the line limit, or when a round of 1024 calls has added no line, so a log that stops
    // growing early cannot loop forever. Starting before at -1 lets an empty log have its first
    // round.
    for (std::int32_t lines = GetLogCount(capture::control::kAllPorts), before = -1;
         lines < static_cast<std::int32_t>(capture::kMaxLogLines) && lines > before;
         before = lines, lines = GetLogCount(capture::control::kAllPorts))
        for (int i = 0; i < 1024; ++i)
            OutputBufferCount(kNoPort);
}

void CapturePorts::SetIdle(std::int32_t port) const
{
    SetReady(port, 1);
    SetPending(port, 0);
    SetOutputStopped(port, 0);
    SetWriteFailures(port, 0);
}

}  // namespace soak
