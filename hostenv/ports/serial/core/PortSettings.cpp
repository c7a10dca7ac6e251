// Port names, description and write timing.  Platform-free.
#include "hostenv/ports/serial/core/PortSettings.h"

#include <algorithm>

namespace serialport {

// Builds a port's names and description from its settings and derives write chunks and time-outs
// from the line speed. The device path and the description both build on PortName, so they agree
// on the number.
std::string PortName(std::uint8_t index)
{
    return "COM" + std::to_string(static_cast<unsigned>(index) + 1u);
}

std::string DevicePath(std::uint8_t index)
{
    return "\\\\.\\" + PortName(index);
}

std::string DescribePort(const PortSettings& settings)
{
    std::string text = PortName(settings.Index);
    text += ' ';
    text += std::to_string(settings.LineSpeed);
    text += " 8N1 DSR ";
    text += settings.CheckDsr ? "on" : "off";
    text += " CTS ";
    text += settings.CheckCts ? "on" : "off";
    text += settings.TwoWay ? " two-way" : " one-way";
    return text;
}

WriteTiming WriteTimingFor(std::uint32_t lineSpeed) noexcept
{
    constexpr std::uint32_t kBitsPerByte = 10;  // start bit, 8 data bits, stop bit
    // A speed of 0 counts as 1, which keeps the divisions below defined.
    const std::uint32_t speed = std::max<std::uint32_t>(lineSpeed, 1);
    const std::uint64_t doubledMicros = 2ull * kBitsPerByte * 1000000ull / speed;
    // Rounds up to whole milliseconds: 9600 bit/s gives 2083 microseconds, so 3 ms per byte, with
    // chunks of 96 bytes.
    const auto perByteMs = static_cast<std::uint32_t>(std::max<std::uint64_t>((doubledMicros + 999) / 1000, 1));
    const std::uint32_t chunk = std::clamp<std::uint32_t>(speed / kBitsPerByte / 10, 64, 4096);
    return WriteTiming{chunk, kWriteTimeoutConstantMs, perByteMs};
}

}  // namespace serialport
