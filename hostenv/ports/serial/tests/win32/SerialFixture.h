// A test with SERIAL.DLL loaded and a fresh pseudo-terminal behind the test's COM port.
// Windows tests only.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostenv/ports/serial/tests/win32/FarEnd.h"
#include "hostenv/ports/serial/tests/win32/LoadedSerialDll.h"

namespace serialport::testing {

constexpr std::int32_t kWriteFailed = 3658;
constexpr std::uint32_t kLineSpeed = 115200;
// How long a test waits for something that should happen: a guard against a hang, never a
// measure of speed.
constexpr int kPatienceMs = 30000;

// 0x00 to 0xFF, then line ends in every order, which a translating line would change.
Bytes EveryByteValue();

class SerialTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const SerialApi& Api() const { return LoadedSerialDll::Instance().Api(); }
    const FaultlibApi& Faultlib() const { return LoadedSerialDll::Instance().Faultlib(); }
    FarEnd& Far();
    // The port word of the test's COM port (its index in the low byte).
    std::uint32_t PortInfo();
    std::string PortName();

    // Opens the test's port; the handle is closed after the test unless the test closed it.
    std::int32_t Open(bool twoWay = false, std::uint32_t lineSpeed = kLineSpeed);
    void Closed(std::int32_t handle);

    void Print(std::int32_t handle, const Bytes& bytes);
    // The port works: bytes printed arrive at the far end.
    void ExpectWorks(std::int32_t handle);
    // The latest report of the error library; false when there is none.
    bool LatestReport(std::int32_t& code, std::string& text);
    // Polls until done() or the patience runs out.
    static bool WaitFor(const std::function<bool()>& done, int ms = kPatienceMs);

private:
    std::vector<std::int32_t> opened_;
};

}  // namespace serialport::testing
