// A test with NETPORT.DLL loaded, a far end to steer and a netport.ini of the test's own
// (NETPORT_FILE).  Windows tests only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "hostenv/ports/common/tests/win32/PortDriverFixture.h"
#include "hostenv/ports/net/core/Results.h"
#include "hostenv/ports/net/tests/win32/FarEnd.h"

namespace netport::testing {

// The time-outs the tests' netport.ini gives.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
// A receive buffer small enough that a far end that stops reading is noticed after a few
// hundred kilobytes.
constexpr int kSmallReceiveBuffer = 4096;

// A pattern that shows where a byte came from: n bytes, none of them repeating soon.
Bytes Pattern(std::size_t n, std::uint8_t seed = 0);

// netporthooks.dll: NETPORT.DLL's parts with the tests' hooks (tests tree only), loaded once.
const LoadedPortDriver& NetportHooksDll();

class NetTest : public PortDriverTest {
protected:
    NetTest();
    // With another build of the driver's parts (netporthooks.dll, which has the tests' hooks).
    explicit NetTest(const LoadedPortDriver& driver);
    void SetUp() override;
    void TearDown() override;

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
    // After the far end on `port` closed port 0's connection: a Print of four bytes fails and
    // reports the loss (3658), with the next print connecting again.
    void ExpectNextPrintReportsTheClose(std::int32_t handle, int port);

private:
    std::string folder_;
    std::string file_;
};

}  // namespace netport::testing
