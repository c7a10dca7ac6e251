// The port-driver skeleton with a port whose steps throw, as they do when memory runs out: a
// close that fails on the way still frees the port index, and a Print that fails on an open
// port is not reported as a handle that is not open.  Windows tests only.
#include "hostenv/ports/common/win32/PortDriver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <new>
#include <string>

namespace portdriver::win32 {
namespace {

// Takes every write whole and at once, so the channel a port must hand to its base has a device
// behind it and nothing waits on output.
class NullDevice final : public OutputDevice {
public:
    Result Write(const std::uint8_t*, DWORD length, const HANDLE*, DWORD) noexcept override
    {
        Result result;
        result.Ok = true;
        result.Bytes = length;
        return result;
    }
    void PurgeOutput() noexcept override {}
};

// Which step of the port throws std::bad_alloc.
enum class Throws { Nothing, Label, Close, UnreportedFailureText, Write };

// Port whose chosen step throws std::bad_alloc while its other steps succeed, so each test row
// exercises a single point of failure.
class ThrowingPort final : public DriverPort {
public:
    // output_ is not constructed yet when the base receives it. That holds only because the base
    // constructor binds the reference and does not use the channel.
    explicit ThrowingPort(Throws throws) : DriverPort(output_), throws_(throws) {}

    std::uint8_t Index() const noexcept override { return kIndex; }
    std::string Label() const override { return Step(Throws::Label, "COM4"); }
    std::string Describe() override { return "COM4"; }
    bool ReadyForOutput() override { return true; }
    PrintOutcome Write(const std::uint8_t*, std::size_t) override
    {
        // Called only for its throw; the returned string is dropped.
        Step(Throws::Write, "");
        return PrintOutcome();
    }
    void SetInputCallback(InputCallbackFn, void*) override {}
    StopOutcome Close() override
    {
        // Set before the step that may throw, so Closed() tells that Close was reached even when
        // it did not return.
        closed_ = true;
        Step(Throws::Close, "");
        StopOutcome outcome;
        // The outcome claims a failure or dropped bytes only for the row that needs it: with
        // Throws::Label it says 10 bytes dropped, which gives the closing code a reason to ask for
        // the label that throws.
        outcome.UnreportedFailure = throws_ == Throws::UnreportedFailureText;
        outcome.Dropped = throws_ == Throws::Label ? 10 : 0;
        return outcome;
    }
    std::uint32_t StallLimitMs() const noexcept override { return 0; }
    std::string WriteFailedText(const PrintOutcome&) const override { return "COM4: write failed"; }
    std::string UnreportedFailureText(const StopOutcome&) const override
    {
        return Step(Throws::UnreportedFailureText, "COM4: write failed");
    }

    bool Closed() const noexcept { return closed_; }

    static constexpr std::uint8_t kIndex = 3;

private:
    // Throws when the step asked about is the chosen one, otherwise answers text. No method passes
    // Throws::Nothing, so a port made with it never throws here.
    std::string Step(Throws step, const char* text) const
    {
        if (throws_ == step)
            throw std::bad_alloc();
        return text;
    }

    Throws throws_;
    bool closed_ = false;
    NullDevice device_;
    // Must stay declared after device_: members are constructed in this order and destroyed in
    // reverse, so the device outlives the channel that refers to it.
    OutputChannel output_{device_, WriteTiming{}};
};

// Supplies the wording for a handle that is not open. The tests put their port into the table
// themselves, so Open just refuses.
class NoDriver final : public PortDriver {
public:
    std::int32_t Open(const OpenRequest&, std::shared_ptr<DriverPort>&, OpenNotices&) override
    {
        return kOpenNoPort;
    }
    std::string NotOpenText(std::int32_t handle) const override
    {
        return "Test port handle " + std::to_string(handle) + " is not open";
    }
};

// Port shares ownership with the table, so a test can still ask Closed() after the table has let
// the port go.
struct Installed {
    PortTable Table;
    std::shared_ptr<ThrowingPort> Port;
    std::int32_t Handle = -1;
};

// Reserves the index, then installs the port under it. A failed ASSERT_TRUE returns from this
// helper only: the test is marked failed but runs on with Handle still -1.
void Install(Installed& installed, Throws throws)
{
    installed.Port = std::make_shared<ThrowingPort>(throws);
    ASSERT_TRUE(installed.Table.Reserve(ThrowingPort::kIndex));
    installed.Handle = installed.Table.Install(ThrowingPort::kIndex, installed.Port);
}

TEST(PortDriverTest, ACloseThatFailsOnTheWayStillClosesThePortAndFreesItsIndex)
{
    const struct {
        const char* Name;
        Throws Step;
    } rows[] = {
        {"the port's label, for the report of dropped bytes", Throws::Label},
        {"the port's close", Throws::Close},
        {"the text of a failure no Print was told of", Throws::UnreportedFailureText},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh table for each row, so an index left reserved by one row cannot fail the next.
        Installed installed;
        Install(installed, row.Step);
        ClosePort(installed.Table, installed.Handle);
        EXPECT_TRUE(installed.Port->Closed());
        EXPECT_EQ(installed.Table.Find(installed.Handle), nullptr);
        // Index 3 was already reserved once by Install, so a second Reserve succeeds only if the
        // close gave it back.
        EXPECT_TRUE(installed.Table.Reserve(ThrowingPort::kIndex))
            << "the index stayed reserved: it can never open again";
    }
}

TEST(PortDriverTest, APrintThatRunsOutOfMemoryOnAnOpenPortSaysSo)
{
    const std::uint8_t byte = 0x41;
    const struct {
        const char* Name;
        Throws Step;
        const std::uint8_t* Data;
    } rows[] = {
        {"the queueing", Throws::Write, &byte},
        {"the port's label, for the report of null data", Throws::Label, nullptr},
    };
    NoDriver driver;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Installed installed;
        Install(installed, row.Step);
        PendingReport report;
        // The length is 1 in both rows; with the null Data of the second, that makes it a print of
        // missing bytes, not an empty one.
        QueueBytes(installed.Table, driver, installed.Handle, row.Data, 1, report);
        ASSERT_TRUE(report.IsSet());
        const std::string text(report.Text());
        // These are the words NoDriver::NotOpenText puts in its text, so finding them would mean
        // the failure was taken for a bad handle.
        EXPECT_EQ(text.find("is not open"), std::string::npos) << text;
        EXPECT_NE(text.find("out of memory"), std::string::npos) << text;
        EXPECT_EQ(report.SystemError(), static_cast<std::uint32_t>(ERROR_NOT_ENOUGH_MEMORY));
    }
}

}  // namespace
}  // namespace portdriver::win32
