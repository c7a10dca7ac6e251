// A test with NETPORT.DLL loaded, a far end to steer and a netport.ini of the test's own
// (NETPORT_FILE).  Windows tests only.
#pragma once

#include <gtest/gtest.h>

#include <winsock2.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostenv/ports/net/tests/win32/FarEnd.h"
#include "hostenv/ports/net/tests/win32/LoadedNetDll.h"

namespace netport::testing {

constexpr std::int32_t kWriteFailed = 3658;
constexpr std::int32_t kNotice = 3701;
// The time-outs the tests' netport.ini gives.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
// How long a test waits for something that should happen: a guard against a hang, never a
// measure of speed.
constexpr int kPatienceMs = 30000;
// A receive buffer small enough that a far end that stops reading is noticed after a few
// hundred kilobytes.
constexpr int kSmallReceiveBuffer = 4096;

// 0x00 to 0xFF, then line ends in every order.
Bytes EveryByteValue();
// A pattern that shows where a byte came from: n bytes, none of them repeating soon.
Bytes Pattern(std::size_t n, std::uint8_t seed = 0);

class NetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const NetApi& Api() const { return LoadedNetDll::Instance().Api(); }
    const FaultlibApi& Faultlib() const { return LoadedNetDll::Instance().Faultlib(); }
    static FarEnd& Far();
    const std::string& Folder() const { return folder_; }
    const std::string& PortFile() const { return file_; }

    // netport.ini with the given text.
    void WritePortFile(const std::string& text);
    // netport.ini with port `index` at 127.0.0.1:port and the tests' time-outs.
    void PointPortAt(int port, std::uint8_t index = 0);
    // A far end listening (receive buffer as Listen takes it) with port 0 pointed at it.
    int Listening(int receiveBuffer = 0);

    // Opens port `index` (InitTwoWay for twoWay); the handle is closed after the test unless
    // the test closed it.
    std::int32_t Open(bool twoWay = false, std::uint8_t index = 0);
    // Opens and has the far end take the connection.
    std::int32_t OpenAccepted(bool twoWay = false);
    void Closed(std::int32_t handle);

    void Print(std::int32_t handle, const Bytes& bytes);
    // The port works: bytes printed arrive at the far end.
    void ExpectWorks(std::int32_t handle);
    // The latest report of the error library; false when there is none.
    bool LatestReport(std::int32_t& code, std::string& text);
    // The texts of the reports of one code made since the test began, oldest first.
    std::vector<std::string> Reports(std::int32_t code);
    std::string HandleString(std::int32_t handle);
    // Polls until done() or the patience runs out.
    static bool WaitFor(const std::function<bool()>& done, int ms = kPatienceMs);

private:
    std::vector<std::int32_t> opened_;
    std::string folder_;
    std::string file_;
    std::int32_t reportsBefore_ = 0;
};

}  // namespace netport::testing
