// What one open port is set to, its names and its description.  Platform-free.
#pragma once

#include <cstdint>
#include <string>

#include "hostenv/ports/common/core/OutputTiming.h"

namespace serialport {

// The port word's low byte is the 0-based port index: 0 is COM1, 255 is COM256.
constexpr std::uint8_t PortIndexFromPortInfo(std::uint32_t portInfo) noexcept
{
    return static_cast<std::uint8_t>(portInfo & 0xFFu);
}

// Every port runs 8 data bits, no parity, one stop bit; only the speed and the flow control
// change.
struct PortSettings {
    std::uint8_t Index = 0;
    std::uint32_t LineSpeed = 0;  // bits per second
    bool CheckDsr = false;        // output waits while DSR is off
    bool CheckCts = false;        // output waits while CTS is off
    bool TwoWay = false;          // opened with InitTwoWay: input goes to the input callback
};

// "COM17" for index 16.
std::string PortName(std::uint8_t index);
// The Windows device path of the port, "\\.\COM17" (the form that also reaches COM10 and up).
std::string DevicePath(std::uint8_t index);
// The text GetHandleString answers: "COM17 115200 8N1 DSR on CTS off two-way".
std::string DescribePort(const PortSettings& settings);

// A line speed the port accepts: any non-zero value up to 4 Mbit/s (the device may still
// refuse one it cannot make).
constexpr std::uint32_t kMaxLineSpeed = 4000000;
constexpr bool IsValidLineSpeed(std::uint32_t lineSpeed) noexcept
{
    return lineSpeed != 0 && lineSpeed <= kMaxLineSpeed;
}

// How output is cut and timed at a line speed.  A write gets TimeoutConstantMs plus
// TimeoutPerByteMs for each byte (twice the time one 8N1 byte takes on the line, at least 1 ms);
// a write that has not finished by then counts as a write time-out.  Chunks carry about 100 ms
// of line time, 64 to 4096 bytes, so a stopped line is noticed within a few seconds.
using portdriver::WriteTiming;

constexpr std::uint32_t kWriteTimeoutConstantMs = 2000;
WriteTiming WriteTimingFor(std::uint32_t lineSpeed) noexcept;

}  // namespace serialport
