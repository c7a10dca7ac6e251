// The entry points and the device table, driven through a test device class installed in the
// device class reference.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics/Exceptions.h"
#include "driver/EntryPoints.h"
#include "tests/support/FakeErrorLibrary.h"

using namespace driver;

namespace {

// What the test devices did, and how the next ones behave.
struct DeviceScript {
    std::set<int> FailingNumbers;    // their port never opens
    std::set<int> RaisingNumbers;    // their constructor raises
    bool PrintResult = true;
    bool RaiseInPrint = false;
    int BusyRounds = 0;              // ProcessIdle calls until Busy clears
    std::int32_t NestedPrintOn = 0;  // not 0: the first Print prints on this handle from inside
    std::vector<std::string> Events;
    // The lock depth read inside the latest FillStatus or Print. It starts at -1 so that "no such
    // call was made" differs from "called without the lock", which would give 0.
    int LockDepthSeen = -1;
};
// A global, because the device class creates devices through a plain function that receives only
// the number. The devices use it unchecked, in their destructor too, so it must stay set as long
// as one of them exists.
DeviceScript* gScript = nullptr;

class TestDevice : public TDevice {
public:
    explicit TestDevice(std::uint8_t number) : TDevice(number)
    {
        // An exception here leaves the object unfinished, so ~TestDevice does not run and no close
        // event is logged, unlike for a device whose port fails to open.
        if (gScript->RaisingNumbers.count(number) != 0)
            throw diagnostics::ProcessErrorException(3653, "construction failed");
        // -1 marks a port that did not open. Otherwise the handle is derived from the number, so
        // device 3 gets 103 and port handles cannot be mistaken for the small table handles.
        PortHandle = gScript->FailingNumbers.count(number) != 0 ? -1 : 100 + number;
        Busy = gScript->BusyRounds > 0;
    }
    ~TestDevice() override { gScript->Events.push_back("close " + std::to_string(DeviceNumber)); }

    void FillStatus(std::uint8_t* status) override
    {
        gScript->LockDepthSeen = Lock.HeldLevels.load();
        // The marks in byte 7 and bytes 8 to 15 let the status test tell what the device wrote
        // from what the call zeroed.
        status[7] = 1;
        std::memset(status + 8, 0xEE, 8);  // anywhere in the first 16 bytes is allowed
    }
    void CancelOutput(std::uint8_t report) override { gScript->Events.push_back(report ? "cancel report" : "cancel"); }
    bool Print(const std::uint8_t* data, std::int32_t length) override
    {
        gScript->LockDepthSeen = Lock.HeldLevels.load();
        // This copy is taken before a nested print can run, so comparing it with data afterwards
        // shows whether the caller's buffer was moved or overwritten meanwhile.
        const std::string text(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
        // Eight characters are enough to recognise a print: the nested buffer of 4096 letters is
        // logged as "print nnnnnnnn".
        gScript->Events.push_back("print " + text.substr(0, 8));
        // std::exchange sets NestedPrintOn to 0 before the inner print starts. The inner call
        // comes through this same method, sees 0 and goes no deeper.
        if (const std::int32_t nested = std::exchange(gScript->NestedPrintOn, 0)) {
            // Larger than the outer buffer, so that a shared room would have to move.
            const std::string inner(4096, 'n');
            PrintingWithRes(nested, reinterpret_cast<const std::uint8_t*>(inner.data()),
                            static_cast<std::int32_t>(inner.size()));
            gScript->Events.push_back(std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length)) ==
                                              text
                                          ? "outer buffer intact"
                                          : "outer buffer changed");
        }
        if (gScript->RaiseInPrint)
            throw diagnostics::ProcessErrorException(3658, "write failed");
        return gScript->PrintResult;
    }
    void OpenDrawerPulse(std::int32_t drawer) override { gScript->Events.push_back("drawer " + std::to_string(drawer)); }
    void ProcessIdle() override
    {
        gScript->Events.push_back("idle");
        // With BusyRounds 2 the first call leaves 1 and the device stays busy; the second reaches
        // 0 and frees it.
        if (--gScript->BusyRounds <= 0)
            Busy = false;
    }
};

std::unique_ptr<TDevice> CreateTestDevice(std::uint8_t number) { return std::make_unique<TestDevice>(number); }
std::string TestDescription() { return "test device"; }
std::int32_t TestType() { return 99; }
const DeviceClass kTestClass = {"TestDevice", CreateTestDevice, TestDescription, TestType};

struct EntryPointsFixture : ::testing::Test {
    testing_support::FakeErrorLibrary Lib;
    DeviceScript Script;

    void SetUp() override
    {
        // Must come before the first device is created, since the TestDevice constructor reads the
        // script at once.
        gScript = &Script;
        InitEntryPoints();
        SetDeviceClass(kTestClass);
    }
    void TearDown() override
    {
        // Closing comes first because the destructors of devices still open log into the script;
        // with gScript already null they would dereference a null pointer.
        CloseAll();
        SetDeviceClass(TDeviceClass());
        gScript = nullptr;
    }
    std::vector<std::string> IllegalHandleTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : Lib.ReportsOf(kIllegalHandleCode))
            texts.push_back(r.Text);
        return texts;
    }
    // Code 51 is the one under which the tests expect trace lines such as "Prn 1. Get Status.".
    std::vector<std::string> TraceTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& r : Lib.ReportsOf(51))
            texts.push_back(r.Text);
        return texts;
    }
};

const std::uint8_t kData[] = {'a', 'b', 'c'};

}  // namespace

TEST_F(EntryPointsFixture, HandlesFillTheLowestFreeEntryAndTheTableGrowsByEight)
{
    EXPECT_EQ(Devices().Length(), 8);
    // Numbers 10 to 16 get handles 1 to 7. Entry 0 is never handed out, so seven devices use up a
    // table of length 8 without making it grow.
    for (int number = 10; number < 17; ++number)
        EXPECT_EQ(InitPrinter(number), number - 9);
    EXPECT_EQ(Devices().Length(), 8);
    // The eighth device needs index 8, one past the last, which makes the table grow from 8 to 16
    // entries.
    EXPECT_EQ(InitPrinter(17), 8);
    EXPECT_EQ(Devices().Length(), 16);
    Done(2);
    // Handle 2 was just freed and is lower than the unused 9, so it is filled first; the next
    // device then takes 9.
    EXPECT_EQ(InitPrinter(30), 2);
    EXPECT_EQ(InitPrinter(31), 9);
}

TEST_F(EntryPointsFixture, OneHandlePerDeviceNumberOfItsLowEightBits)
{
    const std::int32_t handle = InitPrinter(3);
    EXPECT_EQ(InitPrinter(3), handle);
    // 259 is 0x103, whose low byte is 3, so this finds the device already open instead of making a
    // second one.
    EXPECT_EQ(InitPrinter(259), handle);
    EXPECT_EQ(InitPrinter(-253), handle);  // 0xFFFFFF03
    Done(handle);
    EXPECT_FALSE(IsValidHandle(handle, false));
    // With device 3 closed, 259 opens a new device, and the number it is given is already cut to
    // 3.
    const std::int32_t again = InitPrinter(259);
    EXPECT_EQ(Devices().At(again).DeviceNumber, 3);
}

TEST_F(EntryPointsFixture, AFailedOpenAnswersMinusOneAndLeavesTheEntryEmpty)
{
    // Numbers 0 to 6 occupy handles 1 to 7, so the failing open below has to grow the table before
    // it can fail.
    for (int number = 0; number < 7; ++number)
        InitPrinter(number);
    Script.FailingNumbers.insert(50);
    EXPECT_EQ(InitPrinter(50), kInitPrinterFailed);
    EXPECT_EQ(Devices().Length(), 16) << "the growth made for the failed open remains";
    EXPECT_FALSE(Devices().IsOccupied(8));
    // The device was fully constructed before its port was found unopened, so its destructor runs
    // and logs the close.
    EXPECT_EQ(Script.Events.back(), "close 50");
    EXPECT_EQ(InitPrinter(51), 8);
}

TEST_F(EntryPointsFixture, ARaisingConstructionLeavesTheEntryEmpty)
{
    Script.RaisingNumbers.insert(4);
    // The exception must reach the caller, and the entry set aside for the device must be free
    // again. An entry left reserved would send the next open to handle 2 instead of 1.
    EXPECT_THROW(InitPrinter(4), diagnostics::ProcessErrorException);
    EXPECT_FALSE(Devices().IsOccupied(1));
    EXPECT_EQ(InitPrinter(5), 1);
}

TEST_F(EntryPointsFixture, InvalidHandlesAreInvalidAndReported)
{
    const std::int32_t open = InitPrinter(1);
    const std::int32_t closed = InitPrinter(2);
    Done(closed);
    struct Row { std::int32_t Handle; const char* Why; };
    // The most negative value is written as a subtraction because 2147483648 does not fit a 32-bit
    // int, so negating that literal would give a wider type. Index 8 is the first one outside the
    // table, whose length is still 8.
    const Row rows[] = {
        {0, "entry 0 is never used"}, {-1, "negative"}, {-2147483647 - 1, "most negative"},
        {closed, "closed printer"}, {8, "past the last index"}, {2147483647, "far past the end"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(IsValidHandle(row.Handle, false)) << row.Why;
        Lib.Reports.clear();
        EXPECT_FALSE(IsValidHandle(row.Handle, true)) << row.Why;
        // Comparing with a list of one element checks the number of reports as well as the text.
        EXPECT_EQ(IllegalHandleTexts(), std::vector<std::string>{"Illegal printer handle " + std::to_string(row.Handle)})
            << row.Why;
    }
    EXPECT_TRUE(IsValidHandle(open, true));
}

TEST_F(EntryPointsFixture, DoneOnAnInvalidHandleDoesNothingAndReportsNothing)
{
    Done(0);
    Done(99);
    Done(-5);
    EXPECT_TRUE(Lib.Reports.empty());
}

TEST_F(EntryPointsFixture, GetStatusCopiesTheWorkingCopyAndZeroesTheRest)
{
    const std::int32_t handle = InitPrinter(1);
    struct Row { std::int32_t Size; };
    // The sizes straddle the bounds that matter: 1 is less than the Size field itself, 4 holds
    // nothing else, 8 and 12 end inside the device's 16 bytes, 16 takes them all, and 32 goes past
    // them into bytes that must be zero.
    for (const Row row : {Row{1}, Row{4}, Row{8}, Row{12}, Row{16}, Row{32}}) {
        std::array<std::uint8_t, 40> host;
        // The fill value marks bytes that must stay untouched; 40 bytes leave eight beyond the
        // largest record.
        host.fill(0xAB);
        std::memcpy(host.data(), &row.Size, 4);
        GetStatus(handle, reinterpret_cast<StatusRecord*>(host.data()));
        SCOPED_TRACE(row.Size);
        std::int32_t size = 0;
        std::memcpy(&size, host.data(), 4);
        // For Size 1 the record covers just one byte of the four-byte Size field, so the whole
        // value is not checked.
        if (row.Size >= 4) {
            EXPECT_EQ(size, row.Size);
        }
        for (std::int32_t i = 4; i < row.Size; ++i) {
            // For Size 12 this expects 0 in bytes 4 to 6, 1 in byte 7 and 0xEE in bytes 8 to 11;
            // for Size 32, bytes 16 to 31 are 0.
            const std::uint8_t expected = i == 7 ? 1 : (i >= 8 && i < 16 ? 0xEE : 0);
            EXPECT_EQ(host[static_cast<std::size_t>(i)], expected) << "byte " << i;
        }
        // Starts at byte 4 even for Size 1, because the test itself wrote bytes 0 to 3 over the
        // fill value.
        for (std::size_t i = static_cast<std::size_t>(row.Size > 4 ? row.Size : 4); i < host.size(); ++i)
            EXPECT_EQ(host[i], 0xAB) << "byte " << i << " lies past the record";
    }
    // Depth 1 inside the device and 0 after the call show that the lock was taken once and given
    // back.
    EXPECT_EQ(Script.LockDepthSeen, 1);
    EXPECT_EQ(Devices().At(handle).Lock.HeldLevels.load(), 0);
    EXPECT_EQ(TraceTexts().front(), "Prn 1. Get Status.");
}

TEST_F(EntryPointsFixture, GetStatusOnAnInvalidHandleSetsOnlyNotReady)
{
    std::array<std::uint8_t, 16> host;
    host.fill(0x77);
    const std::int32_t size = 16;
    std::memcpy(host.data(), &size, 4);
    GetStatus(99, reinterpret_cast<StatusRecord*>(host.data()));
    // Byte 4 is NotReady. The other bytes keep 0x77, so on this path the rest of the record is not
    // zeroed as it is for a valid handle.
    for (std::size_t i = 4; i < host.size(); ++i)
        EXPECT_EQ(host[i], i == 4 ? 1 : 0x77) << "byte " << i;
    EXPECT_EQ(IllegalHandleTexts(), std::vector<std::string>{"Illegal printer handle 99"});
    EXPECT_TRUE(TraceTexts().empty());
}

TEST_F(EntryPointsFixture, GetStatusWithoutARecordTouchesNothing)
{
    // Size 0 asks for nothing, a negative Size describes no record, and a record of 1 to 4
    // bytes has no NotReady byte: none of them is written, not even for an invalid handle.
    struct Row { std::int32_t Size; bool Reports; };
    // Size 4 is the only row with a positive size, so the handle is looked at and reported, though
    // the record ends before byte 4.
    for (const Row row : {Row{0, false}, Row{-1, false}, Row{-100000, false}, Row{4, true}}) {
        Lib.Reports.clear();
        std::array<std::uint8_t, 16> host;
        host.fill(0x55);
        std::memcpy(host.data(), &row.Size, 4);
        const auto before = host;
        GetStatus(99, reinterpret_cast<StatusRecord*>(host.data()));
        EXPECT_EQ(host, before) << row.Size;
        EXPECT_EQ(!Lib.Reports.empty(), row.Reports) << row.Size;
    }
    // There is no result to compare: the test passes if the null record is not dereferenced.
    GetStatus(99, nullptr);
}

TEST_F(EntryPointsFixture, PrintingResults)
{
    const std::int32_t handle = InitPrinter(1);
    struct Row { std::int32_t Handle; std::int32_t Length; bool Result; bool Reaches; bool Illegal; const char* Why; };
    // Handle 99 lies outside the table and so stands for an invalid handle. An empty buffer counts
    // as printed even there, but the handle is still reported.
    const Row rows[] = {
        {handle, 3, true, true, false, "printed"},
        {handle, 0, true, false, false, "empty buffer: true, device untouched"},
        {handle, -1, false, false, false, "negative length"},
        {99, 0, true, false, true, "invalid handle, empty buffer"},
        {99, 3, false, false, true, "invalid handle"},
    };
    for (const Row& row : rows) {
        Script.Events.clear();
        Lib.Reports.clear();
        EXPECT_EQ(PrintingWithRes(row.Handle, kData, row.Length), row.Result) << row.Why;
        // Both entry points run before the checks below, so the events and reports examined there
        // are those of the two calls together.
        EXPECT_EQ(Printing(row.Handle, kData, row.Length), row.Result) << row.Why;
        EXPECT_EQ(!Script.Events.empty(), row.Reaches) << row.Why;
        EXPECT_EQ(!IllegalHandleTexts().empty(), row.Illegal) << row.Why;
        EXPECT_EQ(!TraceTexts().empty(), row.Reaches) << row.Why;
    }
    // A false from the device itself must reach the caller, although the handle and the buffer are
    // good.
    Script.PrintResult = false;
    EXPECT_FALSE(PrintingWithRes(handle, kData, 3));
    EXPECT_FALSE(PrintingWithRes(handle, nullptr, 3)) << "no bytes at a null address";
}

TEST_F(EntryPointsFixture, TraceLinesOfTheLockedCalls)
{
    const std::int32_t handle = InitPrinter(1);
    // Without a record the call leaves no trace line; the single "Get Status" expected below comes
    // from the second call.
    GetStatus(handle, nullptr);
    // Only the first byte is 8 and the rest are 0, which reads as Size 8 on a little-endian
    // machine.
    std::array<std::uint8_t, 8> host{8};
    GetStatus(handle, reinterpret_cast<StatusRecord*>(host.data()));
    PrintingWithRes(handle, kData, 3);
    OpenDrawer(handle);
    CancelPrint(handle);
    // CancelPrint adds no trace line; that it reached the device is seen in the events checked
    // next.
    EXPECT_EQ(TraceTexts(), (std::vector<std::string>{"Prn 1. Get Status.", "Prn 1. Printing 3 bytes.",
                                                      "Prn 1. Open Drawer 0."}));
    EXPECT_EQ(Script.Events, (std::vector<std::string>{"print abc", "drawer 0", "cancel report"}));
}

TEST_F(EntryPointsFixture, ALockedCallReleasesTheLockWhenTheDeviceRaises)
{
    const std::int32_t handle = InitPrinter(1);
    Script.RaiseInPrint = true;
    EXPECT_THROW(PrintingWithRes(handle, kData, 3), diagnostics::ProcessErrorException);
    EXPECT_EQ(Script.LockDepthSeen, 1);
    // The exception left Print while the depth was 1, so 0 here means the lock was released during
    // unwinding.
    EXPECT_EQ(Devices().At(handle).Lock.HeldLevels.load(), 0);
}

TEST_F(EntryPointsFixture, CancelAndDrawerOnInvalidHandlesReportOnly)
{
    CancelPrint(99);
    OpenDrawer(99);
    // One report for each of the two calls; the empty event list then shows that no device was
    // reached.
    EXPECT_EQ(IllegalHandleTexts().size(), 2u);
    EXPECT_TRUE(Script.Events.empty());
}

TEST_F(EntryPointsFixture, ABusyDeviceIsIdledUntilItIsFree)
{
    // Set before the open because the device's constructor derives Busy from it.
    Script.BusyRounds = 2;
    const std::int32_t handle = InitPrinter(1);
    EXPECT_TRUE(WaitWhileBusy(handle, true));
    // Two rounds give exactly two idle calls: the wait ends as soon as Busy is cleared and does
    // not idle once more.
    EXPECT_EQ(Script.Events, (std::vector<std::string>{"idle", "idle"}));
    EXPECT_FALSE(WaitWhileBusy(99, false));
}

TEST_F(EntryPointsFixture, CloseAllClosesInAscendingHandleOrderAndEmptiesTheTable)
{
    InitPrinter(7);
    InitPrinter(3);
    InitPrinter(5);
    // Number 9 takes the handle freed here, so the order by handle (7, 9, 5) differs from the
    // order of opening (7, 5, 9) and the test can tell them apart.
    Done(2);
    InitPrinter(9);
    CloseAll();
    // "close 3" is the Done; then handles 1, 2, 3 hold the numbers 7, 9, 5.
    EXPECT_EQ(Script.Events, (std::vector<std::string>{"close 3", "close 7", "close 9", "close 5"}));
    for (std::int32_t handle = 1; handle <= 3; ++handle)
        EXPECT_FALSE(IsValidHandle(handle, false)) << handle;
    EXPECT_EQ(InitPrinter(1), 1) << "a table CloseAll took away is made again";
}

// A print started on the same printer from inside a print (a port driver calling back into its
// host) copies its buffer into room of its own: the outer print's buffer stays as it was.
TEST_F(EntryPointsFixture, APrintFromInsideAPrintLeavesTheOuterBufferAlone)
{
    const std::int32_t handle = InitPrinter(3);
    Script.NestedPrintOn = handle;
    EXPECT_TRUE(PrintingWithRes(handle, kData, sizeof kData));
    // The inner print is logged between the outer print's two events, so it ran to its end while
    // the outer one was still inside the device.
    EXPECT_EQ(Script.Events, (std::vector<std::string>{"print abc", "print nnnnnnnn", "outer buffer intact"}));
    Script.Events.clear();
    // NestedPrintOn was cleared during the first print, so this one runs plainly and shows that
    // the printer still works after the nesting.
    EXPECT_TRUE(PrintingWithRes(handle, kData, sizeof kData));
    EXPECT_EQ(Script.Events, (std::vector<std::string>{"print abc"}));
}
