// Every interface function leaves its caller's Windows last error as it was: on a thread's
// first call and on later ones, with a report written to the error file, and with the DLL's
// TLS slot past the first 64.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostenv/faultlib32/tests/win32/DllFixture.h"
#include "tests/support/TestThread.h"

namespace faultlib::testing {
namespace {

using testing_support::TestThread;

constexpr std::int32_t kLogged = 3654;
constexpr std::int32_t kIgnored = 51;
constexpr DWORD kMarkers[] = {0xDEADBEEF, 1234, 0};

struct LastErrorCase {
    const char* Name;
    std::function<void(const faultlib::Api&)> Call;
};

const std::vector<LastErrorCase>& Cases()
{
    static const std::vector<LastErrorCase> cases = {
        {"GetErrorInfoSize", [](const faultlib::Api& a) { a.GetErrorInfoSize(); }},
        {"GetErrorInfoPtr", [](const faultlib::Api& a) { a.GetErrorInfoPtr(); }},
        {"ProcessErrorRec, logged to the file",
         [](const faultlib::Api& a) {
             const ErrorRec record = MakeRecord(kLogged, "logged");
             Bool8 raise = 0;
             a.ProcessErrorRec(&record, &raise, 0);
         }},
        {"ProcessErrorRec, ignored",
         [](const faultlib::Api& a) {
             const ErrorRec record = MakeRecord(kIgnored, "ignored");
             Bool8 raise = 0;
             a.ProcessErrorRec(&record, &raise, 0);
         }},
        {"ProcessFormatErrorRec, logged to the file",
         [](const faultlib::Api& a) {
             const ErrorRec record = MakeRecord(kLogged, "logged %d");
             const FmtArg args[1] = {{7, 0, {}}};
             Bool8 raise = 0;
             a.ProcessFormatErrorRec(&record, &raise, 0, args, 0);
         }},
        {"ProcessFormatErrorRec, ignored",
         [](const faultlib::Api& a) {
             const ErrorRec record = MakeRecord(kIgnored, "ignored %d");
             Bool8 raise = 0;
             a.ProcessFormatErrorRec(&record, &raise, 0, nullptr, -1);
         }},
        {"NeedProcessForCode", [](const faultlib::Api& a) { a.NeedProcessForCode(kLogged); }},
        {"CutErrorFileIfNeed", [](const faultlib::Api& a) { a.CutErrorFileIfNeed(); }},
        {"IgnoreError", [](const faultlib::Api& a) { a.IgnoreError(kIgnored); }},
        {"ExceptError", [](const faultlib::Api& a) { a.ExceptError(kLogged); }},
        {"ClearErrorSpecials", [](const faultlib::Api& a) { a.ClearErrorSpecials(kLogged); }},
        {"EnterProtocolStack", [](const faultlib::Api& a) { a.EnterProtocolStack(); }},
        {"LeaveProtocolStack", [](const faultlib::Api& a) { a.LeaveProtocolStack(); }},
        {"LastError", [](const faultlib::Api& a) { a.LastError(); }},
        {"EnterNoOSMode", [](const faultlib::Api& a) { a.EnterNoOSMode("pMain.CBInputHandler"); }},
        {"NoOSMode", [](const faultlib::Api& a) { a.NoOSMode(0); }},
    };
    return cases;
}

class LastErrorTest : public DllTest {
protected:
    // Each function as a thread's first call into the library, then once more on the same
    // thread, with every marker.
    void ExpectEveryFunctionKeepsIt(const std::string& setting)
    {
        Api().IgnoreError(kIgnored);
        Ctl().SetErrorFile(temp_.File("kept.log").c_str());
        for (const LastErrorCase& c : Cases()) {
            for (const DWORD marker : kMarkers) {
                DWORD first = 0;
                DWORD later = 0;
                TestThread thread([&] {
                    SetLastError(marker);
                    c.Call(Api());
                    first = GetLastError();
                    SetLastError(marker);
                    c.Call(Api());
                    later = GetLastError();
                });
                ASSERT_TRUE(thread.Started());
                thread.Join();
                EXPECT_EQ(first, marker) << c.Name << ", first call of a thread, " << setting;
                EXPECT_EQ(later, marker) << c.Name << ", later call, " << setting;
            }
        }
        EXPECT_GT(Ctl().GetReportCount(), 0);
        Ctl().SetErrorFile("");
    }
};

TEST_F(LastErrorTest, EveryFunctionKeepsTheCallersLastError)
{
    ExpectEveryFunctionKeepsIt("slot as loaded");
}

// The process's TLS slots below 64 taken for a test's length.
class FirstSlotsTaken {
public:
    FirstSlotsTaken()
    {
        for (DWORD slot = TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = TlsAlloc()) {
            if (slot >= TLS_MINIMUM_AVAILABLE) {
                TlsFree(slot);
                break;
            }
            taken_.push_back(slot);
        }
    }
    ~FirstSlotsTaken()
    {
        for (const DWORD slot : taken_)
            TlsFree(slot);
    }
    FirstSlotsTaken(const FirstSlotsTaken&) = delete;
    FirstSlotsTaken& operator=(const FirstSlotsTaken&) = delete;

private:
    std::vector<DWORD> taken_;
};

// The first 64 slots are read apart from the rest: the DLL loaded once every one of them is
// taken.
TEST_F(LastErrorTest, EveryFunctionKeepsTheCallersLastErrorWithASlotPastTheFirst64)
{
    Unload();
    const FirstSlotsTaken taken;
    ASSERT_NO_FATAL_FAILURE(Load());
    ExpectEveryFunctionKeepsIt("slot past the first 64");
    Unload();
}

}  // namespace
}  // namespace faultlib::testing
