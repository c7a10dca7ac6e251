// The host of the device tests: faultlib32.dll with its control exports, the capture port
// drivers and the test port drivers loaded by name (so that the test can set their state),
// a parameter file for CFGSTORE.DLL, and a driver library loaded like a host loads it.
//
// The parameter file binds the device numbers of sp298dev.dll (and two of sp298.dll):
//   0 capture.dll port 0          1 capturenoesc.dll port 1
//   3 missing.dll                 4 a file that is no library
//   6 testport_initonly.dll (only InitPrinter)
//   7 testport_noopen.dll (no open function)
//   8, 9, 10 capture.dll ports 8, 9, 10 (their open results are set by the tests)
//   12 testport.dll port 12       200 capture.dll port 20 (two-way)   201 testport.dll port 21 (two-way)
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "hostenv/ports/capture/CaptureControl.h"
#include "hostenv/common/win32/ExportLookup.h"
#include "tests/device/TestPortControl.h"
#include "tests/driver/DriverHost.h"

namespace device_dll_test {

constexpr std::int32_t kCaptureDevice = 0;
constexpr std::int32_t kPlainCaptureDevice = 1;
constexpr std::int32_t kTestPortDevice = 12;
constexpr std::int32_t kTestPortIndex = 12;
constexpr std::int32_t kTwoWayCaptureDevice = 200;
constexpr std::int32_t kTwoWayCapturePort = 20;
constexpr std::int32_t kTwoWayTestPortDevice = 201;
constexpr std::int32_t kInputCode = 53;

// One port-driver module loaded by the test and its control exports.
struct PortModule {
    HMODULE Module = nullptr;
    bool Load(const char* name);
    void Free();
    template <class Fn>
    Fn Entry(const char* name) const
    {
        return hostenv::win32::ResolveExport<Fn>(Module, name);
    }
    // Capture port drivers: the log of a port (capture::control::kAllPorts: of every call) and
    // the bytes it captured.
    std::vector<std::string> Log(std::int32_t port) const;
    std::string Captured(std::int32_t port) const;
};

struct DeviceDllFixture : ::testing::Test {
    static std::string Folder;
    static void SetUpTestSuite();

    testhost::ErrorLibraryControl Errors;
    testhost::DriverExports Driver;
    PortModule Capture;
    PortModule PlainCapture;
    PortModule TestPort;
    PortModule NoOpenPort;

    // Loads the ports and the driver library named.
    void Start(const char* driver);
    void SetUp() override { Start("sp298dev.dll"); }
    void TearDown() override;

    // The finished texts of the reports of one code since the test began.
    std::vector<std::string> Reports(std::int32_t code) const;
    std::int32_t ReportCount() const { return Errors.ReportCount(); }
    // GetStatus into a 16-byte record.
    std::array<std::uint8_t, 16> Status(std::int32_t handle);
    bool Print(std::int32_t handle, const std::string& bytes);
};

}  // namespace device_dll_test
