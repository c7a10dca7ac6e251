// Binding, opening and closing: TDevice's construction steps and destruction against the
// scripted host, directly and through InitPrinter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/Exceptions.h"
#include "driver/EntryPoints.h"
#include "driver/PortEntries.h"
#include "driver/tests/DeviceTestHost.h"
#include "driver/tests/TestDevices.h"
#include "hostenv/faultlib32/InProcess.h"

using namespace device_test;
using driver::TDevice;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

constexpr std::uint8_t kNumber = 3;

// Every test starts with port.dll exporting the full interface and bound to device 3. The port
// word 0x00000201 holds port index 1 in its low byte and sub-address 2 in the second. Tests that
// need another driver or binding replace these before they create a device.
struct LifetimeFixture : ::testing::Test {
    DeviceTestHost Host;

    void SetUp() override
    {
        Host.AddPortDriver("port.dll", AllPortFunctions());
        Host.Bind(kNumber, "port.dll", 0x00000201);
        driver::InitEntryPoints();
        driver::SetDeviceClass(driver::TDeviceClass());
    }
    // Runs before Host is destroyed, so printers a test left open still close against a living
    // scripted port driver.
    void TearDown() override { driver::CloseAll(); }
};

}  // namespace

TEST_F(LifetimeFixture, AnOpenPortGetsTheChecksAfterTheOpenAndIsClosedBeforeTheLibraryIsFreed)
{
    Host.Port.OpenAnswer = 7;
    auto device = Make<TDevice>(kNumber);
    EXPECT_EQ(device->DeviceNumber, kNumber);
    EXPECT_EQ(device->PortHandle, 7);
    EXPECT_FALSE(device->TwoWay);
    EXPECT_EQ(device->PortLibrary, Host.HandleOf("port.dll"));
    // The exact list also proves that a one-way device installs no input callback. DSR is 1 and
    // CTS 0 because these are the default settings of a one-way device.
    EXPECT_THAT(Host.PortCalls, ElementsAre("InitPrinter 0x00000201 4800", "SetCheckDSR 7 1", "SetCheckCTS 7 0"));
    EXPECT_THAT(Host.Reports(), IsEmpty());

    // Emptied so that the lists below hold only what the destruction does.
    Host.PortCalls.clear();
    Host.LoaderEvents.clear();
    device.reset();
    EXPECT_THAT(Host.PortCalls, ElementsAre("Close 7"));
    EXPECT_THAT(Host.LoaderEvents, ElementsAre("FreeLibrary port.dll"));
}

// Goes through InitPrinter, whose result is the entry point's own handle and not the port's: port
// handle 0 still gives a handle above 0, and every negative port answer gives -1.
TEST_F(LifetimeFixture, OpenAnswers)
{
    // Each answer of the open function: whether InitPrinter opens, what is reported, and the
    // Close that the destruction of a device that did not open still makes.
    struct Row {
        std::int32_t Answer;
        std::uint8_t Number;
        bool Opens;
        std::vector<std::string> Reports;
    };
    const Row rows[] = {
        {0, kNumber, true, {}},  // 0 is a valid port handle
        {12, kNumber, true, {}},
        {-1, kNumber, false, {"3660 Can not open port port.dll for sp298.dll#3, base port is already used"}},
        {-1, 0, false, {"3660 Can not open port port.dll for sp298.dll#0, base port is already used"}},
        {-2, kNumber, false, {"3662 Can not open port port.dll for sp298.dll#3, illegal OS"}},
        {-3, kNumber, false, {}},
        {-2147483647 - 1, kNumber, false, {}},
    };
    // Device 0 needs a binding of its own; its row shows that the report carries the device
    // number, here as #0.
    Host.Bind(0, "port.dll", 0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Answer);
        // Each row compares the whole list of reports, so those of the row before must be gone.
        faultlib::inprocess::Reset();
        Host.PortCalls.clear();
        Host.Port.OpenAnswer = row.Answer;
        const std::int32_t handle = driver::InitPrinter(row.Number);
        EXPECT_EQ(handle > 0, row.Opens);
        EXPECT_EQ(Host.Reports(), row.Reports);
        if (row.Opens) {
            EXPECT_EQ(driver::Devices().At(handle).PortHandle, row.Answer);
            EXPECT_THAT(Host.PortCalls, Contains("SetCheckDSR " + std::to_string(row.Answer) + " 1"));
            // Destroys the device, so that in both branches Close is the last call when the check
            // after them runs.
            driver::Done(handle);
        } else {
            EXPECT_EQ(handle, -1);
            EXPECT_THAT(Host.PortCalls, Not(Contains("SetCheckDSR " + std::to_string(row.Answer) + " 1")));
        }
        // Close gets the very answer of the open, negative ones included, because the destructor
        // does not look at whether the port was opened.
        EXPECT_EQ(Host.PortCalls.back(), "Close " + std::to_string(row.Answer));
    }
}

TEST_F(LifetimeFixture, WithoutAPortBindingNothingIsLoadedOrReported)
{
    Host.Unbind(kNumber);
    auto device = Make<TDevice>(kNumber);
    EXPECT_EQ(device->PortLibrary, nullptr);
    EXPECT_EQ(device->PortHandle, -1);
    // The configuration store is loaded to look for the binding; no port driver follows it.
    EXPECT_THAT(Host.LoaderEvents, ElementsAre("LoadLibrary CFGSTORE.DLL"));
    EXPECT_THAT(Host.Reports(), IsEmpty());
    device.reset();
    EXPECT_THAT(Host.PortCalls, IsEmpty()) << "the default Close does nothing";
    EXPECT_THAT(Host.LoaderEvents, Contains("FreeLibrary null")) << "the null library is released too";
    EXPECT_EQ(driver::InitPrinter(kNumber), -1);
}

TEST_F(LifetimeFixture, AnEmptyLibraryNameIsTracedAndLoadsNothing)
{
    Host.Bind(kNumber, "", 0);
    auto device = Make<TDevice>(kNumber);
    EXPECT_EQ(device->PortLibrary, nullptr);
    EXPECT_THAT(Host.Reports(), ElementsAre("51 Printer host empty"));
    // The binding exists but names nothing, so the load is skipped and no loading error is
    // reported on top of the trace line.
    EXPECT_THAT(Host.LoaderEvents, ElementsAre("LoadLibrary CFGSTORE.DLL"));
}

// The two rows tell a file that is not there (126) from one that is there but is no valid library
// (193), which shows that the system error reaches the report unchanged.
TEST_F(LifetimeFixture, ALibraryThatDoesNotLoadIsReportedWithTheSystemError)
{
    Host.AddInvalidLibrary("notalibrary.dll");
    struct Row {
        const char* Name;
        const char* Report;
    };
    const Row rows[] = {
        {"missing.dll", "3653 Host DLL missing.dll loading error 126"},
        {"notalibrary.dll", "3653 Host DLL notalibrary.dll loading error 193"},
    };
    for (const Row& row : rows) {
        faultlib::inprocess::Reset();
        Host.Bind(kNumber, row.Name, 0);
        EXPECT_EQ(driver::InitPrinter(kNumber), -1) << row.Name;
        EXPECT_THAT(Host.Reports(), ElementsAre(row.Report));
    }
    // Without a library the destructor's Close goes to the built-in default, so the scripted port
    // driver sees nothing.
    EXPECT_THAT(Host.PortCalls, IsEmpty());
}

TEST_F(LifetimeFixture, APortDriverWithOnlyInitPrinterOpensAndAnswersWithTheDefaults)
{
    Host.AddPortDriver("bare.dll", {"InitPrinter"});
    Host.Bind(kNumber, "bare.dll", 0);
    auto device = Make<TDevice>(kNumber);
    EXPECT_EQ(device->PortHandle, 0);
    EXPECT_FALSE(device->TwoWay);
    // The open is the only call recorded: SetCheckDSR and SetCheckCTS are made too, but end in
    // defaults that do nothing.
    EXPECT_THAT(Host.PortCalls, ElementsAre("InitPrinter 0x00000000 4800"));
    EXPECT_EQ(device->ReadyForOutputEntry, driver::port::NoQuery);
    EXPECT_EQ(device->OutputBufferCountEntry, driver::port::NoCount);
    EXPECT_EQ(device->PrintEntry, driver::port::NoWrite);
    EXPECT_EQ(device->PrintEscapeSeqEntry, nullptr);
    EXPECT_EQ(device->ChangeComPropsEntry, nullptr);
    EXPECT_EQ(device->GetHandleInfoEntry, nullptr);
    EXPECT_FALSE(device->UsesEscapeOutput());

    std::uint8_t status[driver::kStatusWorkingSize] = {};
    device->FillStatus(status);
    // The default count of 0 sends FillStatus to the ready query, whose default answers false,
    // hence NotReady 1.
    EXPECT_EQ(status[4], 1) << "not ready";
    EXPECT_EQ(status[5], 0) << "nothing pending";
    EXPECT_EQ(status[6], 0);
    // The default Print discards the byte and reports no failed write, so the output counts as
    // sent.
    EXPECT_TRUE(device->OutputBytes(reinterpret_cast<const std::uint8_t*>("A"), 1));
}

TEST_F(LifetimeFixture, EveryExportedFunctionIsBound)
{
    auto device = Make<TDevice>(kNumber);
    EXPECT_NE(device->OpenEntry, nullptr);
    // Compares each of the 20 bound entries with all 17 defaults and not only with its own, so an
    // entry bound to the default of another function is caught as well.
    driver::port::ForEachEntry([&](const auto& entry) {
        EXPECT_NE(device.get()->*(entry.Member), nullptr) << entry.Name;
        driver::port::ForEachEntry([&](const auto& other) {
            if (other.Default != nullptr) {
                // The entries have different function types, so they can only be compared as plain
                // addresses.
                EXPECT_NE(reinterpret_cast<const void*>(device.get()->*(entry.Member)),
                          reinterpret_cast<const void*>(other.Default))
                    << entry.Name << " is a default";
            }
        });
    });
    EXPECT_TRUE(device->UsesEscapeOutput());
}

TEST_F(LifetimeFixture, WithoutAnOpenFunctionThePortStaysClosedWithoutAReport)
{
    Host.AddPortDriver("noopen.dll", AllPortFunctionsBut({"InitPrinter", "InitTwoWay"}));
    Host.Bind(kNumber, "noopen.dll", 0);
    EXPECT_EQ(driver::InitPrinter(kNumber), -1);
    EXPECT_THAT(Host.Reports(), IsEmpty());
    // This port driver does export Close, so the destructor calls it with the initial handle -1
    // although no open took place.
    EXPECT_THAT(Host.PortCalls, ElementsAre("Close -1"));
    EXPECT_THAT(Host.LoaderEvents, Contains("FreeLibrary noopen.dll"));
}

TEST_F(LifetimeFixture, TheOpenFunctionGetsTheLineSpeedOfTheSettings)
{
    struct Row {
        std::uint32_t Setting;
        const char* Open;
    };
    // Setting 0 leaves the default of 4800 in place; any speed given must reach the open function
    // as it is.
    for (const Row row : {Row{0, "InitPrinter 0x00000201 4800"}, Row{19200, "InitPrinter 0x00000201 19200"}}) {
        Host.PortCalls.clear();
        ModelDevice device;
        // Must be set before Create, which loads the settings and opens the port in the same call.
        device.SpeedSetting = row.Setting;
        device.Create(kNumber);
        EXPECT_EQ(Host.PortCalls.front(), row.Open);
    }
}

TEST_F(LifetimeFixture, TheOpenRunsInsideTheProtocolStackBracket)
{
    // The bracket's entry clears the thread's last error; the failure of an earlier call must
    // not be what the open leaves behind.
    ErrorRec record{};
    record.RecSize = kErrorRecSize;
    record.ErrorCode = 3658;
    Bool8 raise = 0;
    faultlib::inprocess::Table().ProcessErrorRec(&record, &raise, 0);
    // Makes sure the error is really pending; otherwise the 0 expected after the open would prove
    // nothing.
    ASSERT_EQ(faultlib::inprocess::Table().LastError(), 3658);
    auto device = Make<TDevice>(kNumber);
    EXPECT_EQ(faultlib::inprocess::Table().LastError(), 0);
    // Back at 0, so the bracket that was entered for the open has also been left.
    EXPECT_EQ(faultlib::inprocess::ProtocolDepth(), 0);
}

// In the second row attempt 1 finds no InitTwoWay and attempt 2 takes InitPrinter. The callback is
// then not installed, yet DSR stays 0, because that setting follows what the device supports and
// not how it was opened.
TEST_F(LifetimeFixture, TwoWayDevicesOpenThroughInitTwoWayWhenThePortDriverHasIt)
{
    struct Row {
        std::set<std::string> Functions;
        bool TwoWay;
        std::vector<std::string> Calls;
    };
    const Row rows[] = {
        {AllPortFunctions(), true,
         {"InitTwoWay 0x00000201 4800", "SetInputCallBack 4", "SetCheckDSR 4 0", "SetCheckCTS 4 0"}},
        {AllPortFunctionsBut({"InitTwoWay"}), false, {"InitPrinter 0x00000201 4800", "SetCheckDSR 4 0", "SetCheckCTS 4 0"}},
    };
    Host.Port.OpenAnswer = 4;
    for (const Row& row : rows) {
        Host.AddPortDriver("port.dll", row.Functions);
        Host.PortCalls.clear();
        auto device = Make<TwoWayDevice>(kNumber);
        EXPECT_EQ(device->TwoWay, row.TwoWay);
        EXPECT_EQ(Host.PortCalls, row.Calls);
    }
}

TEST_F(LifetimeFixture, TheOpenFunctionSearchAsksForNamesUntilOneRepeats)
{
    struct NamedDevice : TDevice {
        std::vector<std::string> Asked;
        void GetOpenEntryName(std::int32_t attempt, std::string& name) override
        {
            // InitPrinter, which port.dll exports, stands behind the repeated name: a search that
            // went on past the repetition would find it and open the port, and the checks below
            // would fail. Attempts count from 1, hence the index attempt - 1.
            static const char* const kNames[] = {"OpenA", "OpenB", "OpenB", "InitPrinter"};
            name = kNames[attempt - 1];
            Asked.push_back(name);
        }
    };
    NamedDevice device;
    device.Create(kNumber);
    // The second OpenB is asked for but not looked up; its equality with the name before it ends
    // the search.
    EXPECT_THAT(device.Asked, ElementsAre("OpenA", "OpenB", "OpenB"));
    EXPECT_EQ(device.OpenEntry, nullptr);
    EXPECT_EQ(device.PortHandle, -1);
}

TEST_F(LifetimeFixture, TheDefaultSettings)
{
    struct Row {
        const char* Class;
        std::unique_ptr<TDevice> Device;
        std::string Header;
    };
    // The header shows the difference between the classes: TDevice expands the three codes to
    // nothing, while ModelDevice supplies a text for each, joined in the order of the codes. All
    // other settings must be equal.
    Row rows[] = {
        {"TDevice", Make<TDevice>(kNumber), ""},
        {"ModelDevice", Make<ModelDevice>(kNumber), std::string(kModelNormalHeight) + kModelNormalWidth + kModelCode54},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Class);
        const TDevice& d = *row.Device;
        EXPECT_EQ(d.ActiveCharSet, 0);
        EXPECT_EQ(d.LineSpeed, 4800u);
        EXPECT_EQ(d.HeaderString.View(), row.Header);
        EXPECT_EQ(d.CharSets[0].UseCodePage, 1);
        EXPECT_EQ(d.CharSets[1].UseCodePage, 0);
        EXPECT_EQ(d.FeedLineCount, 8);
        EXPECT_EQ(d.CheckDSR, 1);
        EXPECT_EQ(d.CheckCTS, 0);
        EXPECT_FALSE(d.Busy);
    }
}

TEST_F(LifetimeFixture, ALongDefaultHeaderIsCutTo127Bytes)
{
    ModelDevice device;
    // 200 bytes exceed the limit by themselves, so the cut falls inside this last part and the two
    // texts before it stay whole.
    device.Code54 = std::string(200, 'x');
    device.Create(kNumber);
    // Built from the full header and then cut, so the test also holds when the lengths of the
    // model's first two texts change.
    const std::string expected = (std::string(kModelNormalHeight) + kModelNormalWidth + device.Code54).substr(0, 127);
    EXPECT_EQ(device.HeaderString.View(), expected);
}

TEST_F(LifetimeFixture, ARaisedReportDuringCreateReleasesWhatWasAcquired)
{
    // The rule makes the open failure's report raise: the exception leaves InitPrinter after the
    // half-built device closed its port and gave its library back.
    faultlib::inprocess::SetRule(3660, faultlib::inprocess::Rule::Raise);
    Host.Port.OpenAnswer = -1;
    // The exception starts in the report inside Create; CreateDevice still owns the device at that
    // point and destroys it on the way out.
    EXPECT_THROW(driver::InitPrinter(kNumber), diagnostics::ProcessErrorException);
    EXPECT_THAT(Host.PortCalls, Contains("Close -1"));
    EXPECT_THAT(Host.LoaderEvents, Contains("FreeLibrary port.dll"));
    // The failed attempt must not leave an entry in the device table; the last check relies on
    // this, as it expects handle 1 again.
    EXPECT_FALSE(driver::Devices().IsOccupied(1));
    EXPECT_EQ(faultlib::inprocess::ProtocolDepth(), 0);

    // With the rule gone and the port answering 2, the same call succeeds, so nothing of the
    // failed attempt blocks a later one.
    faultlib::inprocess::ClearRule(3660);
    Host.Port.OpenAnswer = 2;
    EXPECT_EQ(driver::InitPrinter(kNumber), 1) << "the printer opens once the port does";
}
