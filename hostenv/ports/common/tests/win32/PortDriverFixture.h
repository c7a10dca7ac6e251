// What every test of a port driver against its far end starts from: the driver loaded once,
// the far end reachable, a fresh error library, the handles the test opened closed after it,
// and the checks the tests of every driver make alike.  Windows tests only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostenv/ports/common/tests/win32/FarEndClient.h"
#include "hostenv/ports/common/tests/win32/InputCollector.h"
#include "hostenv/ports/common/tests/win32/LoadedPortDriver.h"

namespace portdriver::testing {

// How long a test waits for something that should happen: a guard against a hang, never a
// measure of speed.
constexpr int kPatienceMs = 30000;

// 0x00 to 0xFF, then line ends in every order, which a translating line would change.
Bytes EveryByteValue();

class PortDriverTest : public ::testing::Test {
protected:
    // driver and farEnd outlive the test (both are kept for the whole program).
    PortDriverTest(const LoadedPortDriver& driver, FarEndClient& farEnd) noexcept : driver_(driver), farEnd_(farEnd) {}

    // Fails when the driver is incomplete, skips without a far end, then resets the error
    // library.  A driver's fixture goes on only when this neither failed nor skipped (Started).
    void SetUp() override;
    // Closes every handle the test opened and did not close.
    void TearDown() override;
    bool Started() const { return !HasFatalFailure() && !IsSkipped(); }

    const PortDriverApi& Api() const noexcept { return driver_.Api(); }
    const FaultlibControlApi& Faultlib() const noexcept { return driver_.Faultlib(); }

    // The answer of an open, a handle (>= 0) is closed after the test unless the test closed it.
    std::int32_t Opened(std::int32_t answer);
    void Closed(std::int32_t handle);

    void Print(std::int32_t handle, const Bytes& bytes);
    // The port works: bytes printed arrive at the far end.
    void ExpectWorks(std::int32_t handle);
    // What a host's faults cost an open port: nothing.  A Print of a buffer that ends at a page
    // the process may not read, though its length says more, and a Print whose failure report
    // the error library raises out of (a null buffer): each reaches the caller as its
    // structured exception, the port goes on working, and after Close open() opens it again.
    void ExpectHostFaultsStrandNothing(std::int32_t handle, const std::function<std::int32_t()>& open);
    // A host's input callback that raises (RaiseException on 'X', an access violation on 'Y')
    // loses that byte and gets no more input: it is reported once (code and address), the
    // bytes after it wait until the host sets the callback again, and the port still works.
    // The callback is collector's, set on the handle here.
    void ExpectRaisingCallbackIsDroppedAndReported(std::int32_t handle, InputCollector& collector);
    // A host's input callback that ends the reader's thread (ExitThread): Close of the handle
    // still returns, and open() (called after it) opens the port again.
    void ExpectThreadEndedInCallbackStrandsNothing(std::int32_t handle, InputCollector& collector,
                                                   const std::function<std::int32_t()>& open);
    // A host may let the driver go with a port open: the port keeps the library loaded and
    // working until it is closed, then the library goes.  Shown on a copy of the driver's file
    // named copyName, a module of its own apart from the one the other tests use; open opens a
    // port with the copy's exports and answers its handle (it may stop the test with a fatal
    // failure of its own).  On every path the copy's port is closed, the copy let go and its
    // file deleted.
    void ExpectOpenPortKeepsTheLibraryLoaded(const char* copyName,
                                             const std::function<std::int32_t(const PortDriverApi&)>& open);
    // The latest report of the error library; false when there is none.
    bool LatestReport(std::int32_t& code, std::string& text);
    // The texts of the reports of one code made since the test began, oldest first.
    std::vector<std::string> Reports(std::int32_t code);
    // The port's handle string, "(none)" when GetHandleString answers 0.
    std::string HandleString(std::int32_t handle);
    // Polls until done() or the patience runs out.
    static bool WaitFor(const std::function<bool()>& done, int ms = kPatienceMs);

private:
    const LoadedPortDriver& driver_;
    FarEndClient& farEnd_;
    std::vector<std::int32_t> opened_;
    std::int32_t reportsBefore_ = 0;
};

}  // namespace portdriver::testing
