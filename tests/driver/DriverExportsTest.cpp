// The driver as a host sees it: sp298.dll (and the probe build of the same core, whose
// printers open without a port) loaded with LoadLibraryA and called through its exports.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/driver/DriverHost.h"

using namespace testhost;
namespace rule = faultlib::control;

namespace {

// Loads one build of the driver for each test, calls it through its exports, and compares the
// answers, the texts gathered by the error library and any exception caught by Catch. The tests on
// sp298.dll open no printer and so work mostly with illegal handles, while those on the probe
// build cover handles, status, lock release and unloading. LoadDriver loads and resets the error
// library before the driver, and TearDown frees them in the opposite order.
struct DriverFixture : ::testing::Test {
    ErrorLibraryControl Errors;
    DriverExports Driver;

    void LoadDriver(const char* fileName)
    {
        // A fatal failure during SetUp makes GoogleTest skip the test body but still run TearDown,
        // so both Free calls also happen after a load that failed.
        ASSERT_TRUE(Errors.Load()) << "faultlib32.dll with its control exports";
        Errors.Reset();
        Errors.SetErrorFile("");
        ASSERT_TRUE(Driver.Load(fileName)) << fileName << " error " << GetLastError();
    }
    void TearDown() override
    {
        // The driver goes first because unloading it closes the open printers, and those closes
        // are still reported through the error library. Tests that unload the driver themselves
        // reach this Free a second time.
        Driver.Free();
        Errors.Free();
    }
    std::vector<std::string> ReportTexts(std::int32_t code) const { return Errors.Texts(code); }
};

struct Sp298Fixture : DriverFixture {
    void SetUp() override { LoadDriver("sp298.dll"); }
};

struct ProbeFixture : DriverFixture {
    void SetUp() override { LoadDriver("sp298probe.dll"); }
};

// There is no terminating zero; the length always travels as a separate argument.
const std::uint8_t kWordRaise[] = {'R', 'A', 'I', 'S', 'E'};

template <std::size_t N>
const std::uint8_t* Bytes(const char (&text)[N])
{
    // The array size N includes the terminating zero, which callers leave out of the length they
    // pass: 4 for "text".
    return reinterpret_cast<const std::uint8_t*>(text);
}

// Builds a status record whose first four bytes are Size and whose other bytes are a marker.
// Record(8, 0x11) is 8, 0, 0, 0 and then 28 bytes of 0x11. The array stays 32 bytes long whatever
// Size says, so a write beyond Size shows up as a changed marker.
std::array<std::uint8_t, 32> Record(std::int32_t size, std::uint8_t fill)
{
    std::array<std::uint8_t, 32> record;
    record.fill(fill);
    std::memcpy(record.data(), &size, 4);
    return record;
}

StatusRecord* AsStatus(std::array<std::uint8_t, 32>& record) { return reinterpret_cast<StatusRecord*>(record.data()); }

}  // namespace

TEST_F(Sp298Fixture, ExportsByNameAreTheExportsByOrdinal)
{
    struct Row { const char* Name; int Ordinal; };
    const Row rows[] = {{"Done", 1}, {"OpenDrawer", 2}, {"CancelPrint", 3}, {"PrintingWithRes", 4},
                        {"Printing", 5}, {"GetStatus", 6}, {"InitPrinter", 7}};
    for (const Row& row : rows) {
        FARPROC byName = GetProcAddress(Driver.Module, row.Name);
        FARPROC byOrdinal = GetProcAddress(Driver.Module, MAKEINTRESOURCEA(row.Ordinal));
        EXPECT_NE(byName, nullptr) << row.Name;
        EXPECT_EQ(byName, byOrdinal) << row.Name;
    }
    // 32-bit stdcall functions are normally decorated with an underscore and the byte count of
    // their arguments, here 4. Hosts look up the plain name, so neither decorated form may take
    // its place.
    EXPECT_EQ(GetProcAddress(Driver.Module, "_InitPrinter@4"), nullptr);
    EXPECT_EQ(GetProcAddress(Driver.Module, "InitPrinter@4"), nullptr);
}

TEST_F(Sp298Fixture, ACallByOrdinalWorksLikeTheCallByName)
{
    auto byOrdinal = reinterpret_cast<sp298::PrintingWithResFn>(
        reinterpret_cast<void*>(GetProcAddress(Driver.Module, MAKEINTRESOURCEA(sp298::kOrdinalPrintingWithRes))));
    ASSERT_NE(byOrdinal, nullptr);
    // A length of 0 answers 1 even on an illegal handle, while 5 bytes answer 0. Both calls report
    // the handle, hence the two equal texts below.
    EXPECT_EQ(byOrdinal(99, kWordRaise, 0), 1);
    EXPECT_EQ(byOrdinal(99, kWordRaise, 5), 0);
    EXPECT_EQ(ReportTexts(3654), (std::vector<std::string>{"Illegal printer handle 99", "Illegal printer handle 99"}));
}

TEST_F(Sp298Fixture, APrinterWithoutAPortCannotBeOpened)
{
    EXPECT_EQ(Driver.InitPrinter(0), -1);
    EXPECT_EQ(Driver.InitPrinter(300), -1);
}

TEST_F(Sp298Fixture, RaisedIllegalHandleArrivesAsTheDriversStructuredException)
{
    // Under this rule the report of an illegal handle leaves the driver as an exception; without
    // it the same calls only log a text and return.
    Errors.SetRule(3654, rule::kRuleRaise);
    auto record = Record(8, 0x11);
    struct Row { const char* Entry; std::function<void()> Call; };
    const Row rows[] = {
        {"GetStatus", [&] { Driver.GetStatus(99, AsStatus(record)); }},
        {"CancelPrint", [&] { Driver.CancelPrint(99); }},
        {"PrintingWithRes", [&] { Driver.PrintingWithRes(99, kWordRaise, 5); }},
        {"Printing", [&] { Driver.Printing(99, kWordRaise, 0); }},
        {"OpenDrawer", [&] { Driver.OpenDrawer(99); }},
    };
    for (const Row& row : rows) {
        const DriverException caught = Catch(row.Call);
        SCOPED_TRACE(row.Entry);
        ASSERT_TRUE(caught.Raised);
        EXPECT_EQ(caught.Record.Code, kDriverExceptionCode);
        EXPECT_EQ(caught.Record.Flags & 1u, 1u) << "non-continuable";
        // Asserted before the parameters are read: the first is the raise address, the second the
        // exception object that the next test uses directly.
        ASSERT_EQ(caught.Record.ParameterCount, 2u);
        EXPECT_NE(caught.Record.Parameters[0], 0u) << "raise address";
        EXPECT_EQ(caught.ErrorCode, 3654);
        EXPECT_EQ(caught.ErrorText, "QEVERR(3654):Illegal printer handle 99");
        EXPECT_EQ(caught.ClassName, "ProcessErrorException");
        EXPECT_TRUE(caught.HasAttachment);
    }
    // Without the raise, GetStatus would have set byte 4 to 1, as
    // LoggedIllegalHandleOnlySetsNotReady shows.
    EXPECT_EQ(record, Record(8, 0x11)) << "the raise comes before NotReady is set";
    EXPECT_EQ(Errors.ProtocolDepth(), 0);
}

TEST_F(Sp298Fixture, ARaisedExceptionStaysReadableUntilTheNextOneOnTheThread)
{
    Errors.SetRule(3654, rule::kRuleRaise);
    const DriverException first = Catch([&] { Driver.CancelPrint(41); });
    ASSERT_TRUE(first.Raised);
    // The object belongs to the driver, and this pointer is good only until the next exception is
    // raised on this thread.
    auto* info = reinterpret_cast<IExceptionInfo*>(first.Record.Parameters[1]);
    auto record = Record(0, 0);
    // Handle 5 is not open and the raise rule still applies, but a Size of 0 makes GetStatus
    // return before it reports the handle.
    Driver.GetStatus(5, AsStatus(record));  // a call that raises nothing
    EXPECT_STREQ(info->GetErrorText(), "QEVERR(3654):Illegal printer handle 41");
    IExceptionAttachment* attachment = nullptr;
    ASSERT_EQ(info->QueryInterface(&kIidIExceptionAttachment, reinterpret_cast<void**>(&attachment)), kSOk);
    attachment->SetAttachedValue(12);
    EXPECT_EQ(attachment->GetAttachedValue(), 12);
    // Memory attached by a host is freed by the driver with the object.
    attachment->SetAttachedMemory(reinterpret_cast<std::uintptr_t>(GlobalAlloc(GMEM_FIXED, 64)));
    // This raise replaces the first object, so info and attachment must not be used from here on.
    const DriverException second = Catch([&] { Driver.CancelPrint(42); });
    EXPECT_EQ(second.ErrorText, "QEVERR(3654):Illegal printer handle 42");
}

TEST_F(Sp298Fixture, LoggedIllegalHandleOnlySetsNotReady)
{
    auto record = Record(16, 0x77);
    Driver.GetStatus(99, AsStatus(record));
    auto expected = Record(16, 0x77);
    // Byte 4 is the only change; the marker must survive in the rest, both within Size and after
    // it.
    expected[4] = 1;
    EXPECT_EQ(record, expected);
    EXPECT_EQ(ReportTexts(3654), std::vector<std::string>{"Illegal printer handle 99"});

    auto empty = Record(0, 0x77);
    Driver.GetStatus(99, AsStatus(empty));
    EXPECT_EQ(empty, Record(0, 0x77)) << "Size 0: nothing written";
    EXPECT_EQ(ReportTexts(3654).size(), 1u) << "Size 0: nothing reported";
    Driver.Done(99);
    EXPECT_EQ(ReportTexts(3654).size(), 1u) << "Done reports nothing";
}

TEST_F(ProbeFixture, HandlesThroughTheExports)
{
    // Handles start at 1 and are given out in ascending order, so devices 0 to 6 take 1 to 7.
    for (int number = 0; number < 7; ++number)
        EXPECT_EQ(Driver.InitPrinter(number), number + 1);
    EXPECT_EQ(Driver.InitPrinter(7), 8);
    // 259 is 0x103, and its low byte 3 names a device opened in the loop. Opening it again answers
    // its existing handle 4 instead of taking a new entry.
    EXPECT_EQ(Driver.InitPrinter(259), 4) << "device number 3";
    // The refused open uses up no entry: the next new device gets 9.
    EXPECT_EQ(Driver.InitPrinter(255), -1);
    EXPECT_EQ(Driver.InitPrinter(8), 9);
    Driver.Done(2);
    // Done(2) emptied an entry, and the lowest free one is reused, so device 20 gets 2 and not 10.
    EXPECT_EQ(Driver.InitPrinter(20), 2);
    EXPECT_EQ(ReportTexts(3654).size(), 0u);
}

TEST_F(ProbeFixture, StatusPrintAndDrawerOnAnOpenPrinter)
{
    const std::int32_t handle = Driver.InitPrinter(1);
    auto record = Record(32, 0xAB);
    Driver.GetStatus(handle, AsStatus(record));
    // The record went in filled with 0xAB, so this also checks that GetStatus clears every byte
    // after Size that it does not set.
    auto expected = Record(32, 0);
    expected[7] = 1;
    expected[8] = 1;   // the probe writes the lock depth it saw
    expected[11] = 1;  // and that this independent thread switched the lock to its mutex
    EXPECT_EQ(record, expected);
    EXPECT_EQ(Driver.PrintingWithRes(handle, Bytes("text"), 4), 1);
    EXPECT_EQ(Driver.Printing(handle, Bytes("FAIL"), 4), 0);
    Driver.OpenDrawer(handle);
    Driver.CancelPrint(handle);
    EXPECT_EQ(ReportTexts(52), (std::vector<std::string>{"Probe 1 drawer 0.", "Probe 1 cancel."}));
    EXPECT_TRUE(ReportTexts(51).empty()) << "the trace code is ignored from start-up";
}

namespace {

// Calls GetStatus on another thread; false when it does not come back within 10 s, which
// means the printer's lock was left held.
bool StatusFromAnotherThreadReturns(const DriverExports& driver, std::int32_t handle)
{
    struct Call {
        const DriverExports* Driver;
        std::int32_t Handle;
        static DWORD WINAPI Run(void* raw)
        {
            auto* self = static_cast<Call*>(raw);
            auto record = Record(8, 0);
            self->Driver->GetStatus(self->Handle, AsStatus(record));
            // Passing byte 7 out as the exit code lets the caller tell a status that was really
            // filled in from a call that merely returned. With Size 8 it is the last byte the
            // driver may write.
            return record[7];
        }
    } call{&driver, handle};
    HANDLE thread = CreateThread(nullptr, 0, &Call::Run, &call, 0, nullptr);
    // The check needs a second thread: if the lock lets its owner in again, the thread that raised
    // would get through even with the lock left held.
    const bool returned = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
    DWORD modelFlag = 0;
    GetExitCodeThread(thread, &modelFlag);
    CloseHandle(thread);
    return returned && modelFlag == 1;
}

}  // namespace

TEST_F(ProbeFixture, ExceptionsLeaveAfterTheLockAndTheBracketAreReleased)
{
    Errors.SetRule(3700, rule::kRuleRaise);
    const std::int32_t handle = Driver.InitPrinter(1);
    struct Row { const char* Word; std::uint32_t Code; std::int32_t ErrorCode; const char* Text; };
    // Each word makes the probe's print fail in a different way. RAISE reports 3700, which the
    // rule above turns into an exception; BADALLOC and CPP both arrive as error 3650. FOREIGN
    // keeps its own code, so its ErrorCode is not compared, and a null Text is not compared
    // either.
    const Row rows[] = {
        {"RAISE", kDriverExceptionCode, 3700, "QEVERR(3700):Probe 1 raised."},
        {"BADALLOC", kDriverExceptionCode, 3650, nullptr},
        {"CPP", kDriverExceptionCode, 3650, "QEVERR(3650):Internal driver error: probe failure"},
        {"FOREIGN", 0xE0001234u, 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Word);
        const std::string word = row.Word;
        const DriverException caught = Catch([&] {
            Driver.PrintingWithRes(handle, reinterpret_cast<const std::uint8_t*>(word.data()),
                                   static_cast<std::int32_t>(word.size()));
        });
        ASSERT_TRUE(caught.Raised);
        EXPECT_EQ(caught.Record.Code, row.Code);
        if (row.Code == kDriverExceptionCode) {
            EXPECT_EQ(caught.ErrorCode, row.ErrorCode);
        }
        if (row.Text != nullptr) {
            EXPECT_EQ(caught.ErrorText, row.Text);
        }
        if (row.Code == 0xE0001234u) {
            ASSERT_EQ(caught.Record.ParameterCount, 1u);
            EXPECT_EQ(caught.Record.Parameters[0], 0x55u) << "a foreign exception passes unchanged";
        }
        EXPECT_EQ(Errors.ProtocolDepth(), 0);
        // All rows share one handle, so checking here pins a lock left held on the row that caused
        // it, before the next print could block on it.
        EXPECT_TRUE(StatusFromAnotherThreadReturns(Driver, handle));
    }
}

TEST_F(ProbeFixture, FreeingTheLibraryClosesOpenPrintersInHandleOrder)
{
    // Devices 30, 10, 20 and 40 take handles 1 to 4. Done(1) closes 30 at once and 50 moves into
    // handle 1, so unloading closes 50, 10, 20, 40. Closing by device number or by time of opening
    // would give 10, 20, 40, 50 instead.
    Driver.InitPrinter(30);
    Driver.InitPrinter(10);
    Driver.InitPrinter(20);
    Driver.InitPrinter(40);
    Driver.Done(1);
    Driver.InitPrinter(50);
    // Only the driver is unloaded; the error library stays loaded, so the reports made during the
    // unload can still be read.
    Driver.Free();
    EXPECT_EQ(ReportTexts(52), (std::vector<std::string>{"Probe 30 closed.", "Probe 50 closed.", "Probe 10 closed.",
                                                         "Probe 20 closed.", "Probe 40 closed."}));
}

TEST_F(ProbeFixture, ReloadingStartsWithAFreshTable)
{
    Driver.InitPrinter(5);
    Driver.InitPrinter(6);
    Driver.Free();
    ASSERT_TRUE(Driver.Load("sp298probe.dll"));
    // Device 6 had handle 2 before the unload; getting 1 now shows that neither old entry
    // survived.
    EXPECT_EQ(Driver.InitPrinter(6), 1);
}
