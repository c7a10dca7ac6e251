// What every test of a port driver against its far end starts from.  Windows tests only.
#include "hostenv/ports/common/tests/win32/PortDriverFixture.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "abi/PString.h"
#include "abi/portdriver.h"
#include "hostenv/faultlib32/FaultlibControl.h"
#include "hostenv/ports/common/win32/FailureReport.h"
#include "platform/SehGuard.h"
#include "tests/support/ErrorReportHistory.h"
#include "tests/support/NoAccessTail.h"
#include "tests/support/TestThread.h"

namespace portdriver::testing {

namespace {

// Drives an open port through its exports and compares what the far end, the callback and the
// error library got. SetUp fails on an incomplete driver, skips without a far end and notes the
// report count from which Reports starts. Opened and Closed keep the list of handles that TearDown
// closes, so a test that closes a port itself must call Closed. The checks provoke a fault or an
// unload and then print again to show that the port still works. Poll, their wait, tries the
// condition about every 10 ms and at least once, even for a limit of 0.
bool Poll(const std::function<bool()>& done, int ms)
{
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (!done()) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(10);
    }
    return true;
}

// A copy of a driver's file that a test loads and frees.  When it goes, whatever the test got
// to: the port it opened is closed while its module is still there, the loads it made are
// undone and the file is deleted.
class DriverCopy {
public:
    explicit DriverCopy(const char* name) noexcept : name_(name) {}
    // Works from any state an early return leaves: no load, a load without a port, or a port whose
    // module was already let go.
    ~DriverCopy()
    {
        // close_ points into the module, so it may be called only while the module the port was
        // opened in is still loaded under this name.
        if (handle_ >= 0 && GetModuleHandleA(name_) == portModule_) {
            // Without this reference the close could end the port's last hold on the module and
            // unload the code it is running in. The loop below undoes it with the others.
            Load();  // held through the close
            close_(handle_);
        }
        while (!loads_.empty())
            Free();
        // The port's threads may hold the module a little longer, and Windows does not delete a
        // file that is loaded as a module.
        Poll([&] { return GetModuleHandleA(name_) == nullptr; }, kCleanUpMs);
        DeleteFileA(name_);
    }
    DriverCopy(const DriverCopy&) = delete;
    DriverCopy& operator=(const DriverCopy&) = delete;

    HMODULE Load()
    {
        const HMODULE module = LoadLibraryA(name_);
        if (module != nullptr)
            loads_.push_back(module);
        return module;
    }
    // Undoes the latest load.
    void Free() noexcept
    {
        if (loads_.empty())
            return;
        FreeLibrary(loads_.back());
        loads_.pop_back();
    }
    // handle is open (when >= 0) in module, and close closes it.
    void Opened(HMODULE module, std::int32_t handle, HandleFn close) noexcept
    {
        portModule_ = module;
        handle_ = handle;
        close_ = close;
    }
    void Closed() noexcept { handle_ = -1; }

private:
    static constexpr int kCleanUpMs = 2000;

    // Not copied: the caller's string must outlive this object.
    const char* name_;
    // One entry for each successful LoadLibraryA. Loading twice gives the same handle twice, and
    // each needs its own FreeLibrary.
    std::vector<HMODULE> loads_;
    HMODULE portModule_ = nullptr;
    // Negative means no port to close; 0 is a valid handle.
    std::int32_t handle_ = -1;
    HandleFn close_ = nullptr;
};

}  // namespace

Bytes EveryByteValue()
{
    Bytes bytes;
    // An int counter, since an 8-bit one would wrap from 255 to 0 and the loop would not end.
    for (int value = 0; value < 256; ++value)
        bytes.push_back(static_cast<std::uint8_t>(value));
    // Puts CR LF, LF CR, CR CR and LF LF side by side, which the rising values above do not, then
    // the lowest and highest byte: 266 bytes in all.
    const Bytes lineEnds = {'\r', '\n', '\n', '\r', '\r', '\r', '\n', '\n', 0x00, 0xFF};
    bytes.insert(bytes.end(), lineEnds.begin(), lineEnds.end());
    return bytes;
}

void PortDriverTest::SetUp()
{
    std::string missing;
    for (const std::string& name : driver_.Missing())
        missing += " " + name;
    ASSERT_TRUE(driver_.Complete()) << "missing:" << missing;
    if (!farEnd_.Available())
        GTEST_SKIP() << "no far end: " << farEnd_.Problem();
    // Reset comes before the count is read, so the base matches the history the test starts with.
    Faultlib().Reset();
    reportsBefore_ = Faultlib().GetReportCount();
}

void PortDriverTest::TearDown()
{
    // Calls Close directly and clears the list afterwards; going through Closed would erase from
    // the vector while the loop walks it.
    for (const std::int32_t handle : opened_)
        Api().Close(handle);
    opened_.clear();
}

// Hands the answer back unchanged, so it can be wrapped around an open call. A failed open
// (negative) is not recorded.
std::int32_t PortDriverTest::Opened(std::int32_t answer)
{
    if (answer >= 0)
        opened_.push_back(answer);
    return answer;
}

void PortDriverTest::Closed(std::int32_t handle)
{
    // Only forgets the handle, it does not close it. A handle that is not in the list changes
    // nothing.
    opened_.erase(std::remove(opened_.begin(), opened_.end(), handle), opened_.end());
}

void PortDriverTest::Print(std::int32_t handle, const Bytes& bytes)
{
    Api().Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

void PortDriverTest::ExpectWorks(std::int32_t handle)
{
    const Bytes bytes = {'w', 'o', 'r', 'k', 's'};
    Print(handle, bytes);
    EXPECT_EQ(ToHex(farEnd_.Read(bytes.size(), kPatienceMs)), ToHex(bytes));
}

// Two rounds on one port. The first sends a X b: the callback gets a and X, raises, and gets b
// only when set again. The second does the same with Y, so the collector ends with aXbaYb.
void PortDriverTest::ExpectRaisingCallbackIsDroppedAndReported(std::int32_t handle, InputCollector& collector)
{
    struct Case {
        std::uint8_t Raising;
        const char* Code;  // in the report's text
    };
    const Case cases[] = {{'X', "0xE0C0FFEE"}, {'Y', "0xC0000005"}};
    collector.FailOn('X', CallbackFault::RaiseException);
    collector.FailOn('Y', CallbackFault::AccessViolation);
    Bytes expected;
    std::size_t reports = 0;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.Code);
        Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
        const Bytes sent = {'a', each.Raising, 'b'};
        ASSERT_TRUE(farEnd_.Send(sent));
        expected.push_back('a');
        expected.push_back(each.Raising);
        ASSERT_TRUE(WaitFor([&] { return collector.Count() >= expected.size(); }));
        Sleep(300);  // room for a delivery that must not come
        EXPECT_EQ(ToHex(collector.Received()), ToHex(expected)) << "input after the raise";
        const std::vector<std::string> texts = Reports(portdriver::win32::kInputCallbackFaultCode);
        // Reports gives all the texts since SetUp, so the expected size grows: 1 after X, 2 after
        // Y.
        ASSERT_EQ(texts.size(), ++reports) << "the raise reported once";
        EXPECT_NE(texts.back().find(each.Code), std::string::npos) << texts.back();
        EXPECT_NE(texts.back().find(" at 0x"), std::string::npos) << texts.back();
        // rfind from position 0 tests only the start of the text: one that begins with "Port:" has
        // no name before it.
        EXPECT_NE(texts.back().rfind("Port:", 0), 0u) << "the report names its port: " << texts.back();
        ExpectWorks(handle);
        // Set again, the callback gets the byte that waited.
        Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
        expected.push_back('b');
        ASSERT_TRUE(WaitFor([&] { return collector.Count() >= expected.size(); }));
        EXPECT_EQ(ToHex(collector.Received()), ToHex(expected));
    }
}

void PortDriverTest::ExpectThreadEndedInCallbackStrandsNothing(std::int32_t handle, InputCollector& collector,
                                                               const std::function<std::int32_t()>& open)
{
    collector.FailOn('Z', CallbackFault::EndThread);
    Api().SetInputCallBack(handle, &InputCollector::Receive, &collector);
    ASSERT_TRUE(farEnd_.Send({'a', 'Z', 'b'}));
    // Two arrivals are a and Z; b is not waited for, as the thread that would deliver it ends at
    // Z.
    ASSERT_TRUE(WaitFor([&] { return collector.Count() >= 2; }));
    Sleep(100);  // the reader's thread ends
    const portdriver::HandleFn close = Api().Close;
    // Close runs on its own thread, so a hang becomes a failure after kPatienceMs. The pointer and
    // the handle are captured by value, so that thread uses nothing of the fixture.
    testing_support::TestThread closing([close, handle] { close(handle); });
    ASSERT_TRUE(closing.JoinWithin(kPatienceMs)) << "Close waited for ever for a reader that ended";
    Closed(handle);
    EXPECT_GE(open(), 0) << "the port index stayed in use";
}

void PortDriverTest::ExpectHostFaultsStrandNothing(std::int32_t handle, const std::function<std::int32_t()>& open)
{
    const testing_support::NoAccessTail memory;
    ASSERT_TRUE(memory.Made());
    std::uint8_t* tail = memory.Last(16);
    std::memset(tail, 'x', 16);
    platform::SehRecord fault{};
    // Only 16 bytes can be read but 64 are announced, so Print runs into the memory without
    // access. The guard turns the raise into a false result and fills fault.
    const bool printed = platform::SehGuarded([&] { Api().Print(handle, tail, 64); }, &fault);
    EXPECT_FALSE(printed) << "a buffer shorter than its length was printed";
    EXPECT_EQ(fault.Code, static_cast<std::uint32_t>(EXCEPTION_ACCESS_VIOLATION));
    // A lock or a half-made entry left behind by the raise would show in this print.
    ExpectWorks(handle);

    Faultlib().RaiseIn("ProcessErrorRec", kWriteFailedCode, faultlib::control::kRaiseOnEntry, 1);
    const bool reported = platform::SehGuarded([&] { Api().Print(handle, nullptr, 8); }, &fault);
    // Withdrawn whether or not the raise came, before the next print, so that no later report
    // meets it.
    Faultlib().RaiseIn(nullptr, 0, 0, 0);
    EXPECT_FALSE(reported) << "the error library's raise did not reach the caller";
    EXPECT_EQ(fault.Code, faultlib::control::kFaultlibRaiseCode);
    ExpectWorks(handle);

    Api().Close(handle);
    // Forgotten before the port opens again: the new handle may have the same number, and TearDown
    // would then close it twice.
    Closed(handle);
    const std::int32_t again = Opened(open());
    ASSERT_GE(again, 0) << "the port does not open again after the faults";
    ExpectWorks(again);
}

void PortDriverTest::ExpectOpenPortKeepsTheLibraryLoaded(
    const char* copyName, const std::function<std::int32_t(const PortDriverApi&)>& open)
{
    // A copy is used because the shared driver stays loaded until the program ends, so its
    // unloading could not be seen. FALSE lets it overwrite a file left from an earlier run.
    ASSERT_TRUE(CopyFileA(driver_.Library().c_str(), copyName, FALSE)) << "error " << GetLastError();
    DriverCopy copy(copyName);
    const HMODULE module = copy.Load();
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    const PortDriverApi api = ResolvePortDriver(module, nullptr);
    ASSERT_TRUE(api.InitTwoWay != nullptr && api.Print != nullptr && api.Close != nullptr);
    const std::int32_t handle = open(api);
    // Told before the handle is checked, so that the port is closed on each early return below; a
    // negative handle is ignored there.
    copy.Opened(module, handle, api.Close);
    ASSERT_GE(handle, 0);
    // A fatal failure inside open returns only from open, so it has to be asked for here.
    if (HasFatalFailure())
        return;

    // The host lets the library go with the port open: the port's threads keep it loaded.
    copy.Free();
    ASSERT_EQ(GetModuleHandleA(copyName), module) << "unloaded under its open port";
    Sleep(200);  // the threads keep running in it meanwhile

    // Loaded again, it is the same library with the same port, still working.
    ASSERT_EQ(copy.Load(), module);
    const PortDriverApi again = ResolvePortDriver(module, nullptr);
    ASSERT_TRUE(again.Print != nullptr && again.Close != nullptr);
    const Bytes bytes = {'s', 't', 'i', 'l', 'l'};
    again.Print(handle, bytes.data(), static_cast<std::int32_t>(bytes.size()));
    EXPECT_EQ(ToHex(farEnd_.Read(bytes.size(), kPatienceMs)), ToHex(bytes));

    again.Close(handle);
    // Marked closed before the last load is undone, so that the destructor does not close the port
    // a second time.
    copy.Closed();
    copy.Free();
    // Polled, because the port's threads may let go of the module a little after Close returns.
    EXPECT_TRUE(WaitFor([&] { return GetModuleHandleA(copyName) == nullptr; }))
        << "the library stayed loaded after its last port closed";
}

bool PortDriverTest::LatestReport(std::int32_t& code, std::string& text)
{
    const std::optional<testing_support::ErrorReport> report = testing_support::ReadErrorReport(Faultlib().GetReport, 0);
    // Without a report the code becomes 0 and text keeps what it held, so callers must look at the
    // result.
    code = report ? report->Code : 0;
    if (!report)
        return false;
    text = report->Text;
    return true;
}

std::vector<std::string> PortDriverTest::Reports(std::int32_t code)
{
    return testing_support::ErrorReportTexts(Faultlib().GetReportCount, Faultlib().GetReport, code, reportsBefore_);
}

std::string PortDriverTest::HandleString(std::int32_t handle)
{
    std::uint8_t text[kPStringBufferSize] = {};
    // An answer of 0 becomes a readable text, so a failed comparison shows that there was no
    // string.
    if (Api().GetHandleString(handle, text, 255) == 0)
        return "(none)";
    return LoadPString(text);
}

bool PortDriverTest::WaitFor(const std::function<bool()>& done, int ms) { return Poll(done, ms); }

}  // namespace portdriver::testing
