// Tests of TASKLIB32.DLL, loaded at run time by name and used through its exports exactly as a
// host or the driver does.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>

#include "abi/tasklib32.h"

namespace {

// These tests pin down how the library answers when no task is running: handles are 0, queries are
// false, sends are refused and waits end without a signal. The fixture loads the library before
// each test, resolves the exports into one table of typed pointers and frees the library when the
// test ends, so those pointers must not outlive the fixture. One test at the end stays outside the
// fixture because it has to watch the library unload.
constexpr const char* kLibraryName = "TASKLIB32.DLL";

// The library for the length of one test.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const char* name) : module_(LoadLibraryA(name)) {}
    ~LoadedLibrary() { Release(); }
    // One object stands for one load reference. A copy would free the same reference a second time
    // in its destructor.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    HMODULE Module() const { return module_; }
    void Release()
    {
        // A failed load leaves the handle null, and the destructor calls this again after an
        // explicit Release. Clearing the handle below makes the second call do nothing, so the
        // load count drops once per object.
        if (module_ != nullptr)
            FreeLibrary(module_);
        module_ = nullptr;
    }
    template <class Fn>
    Fn Find(const char* name) const
    {
        // A name that is not exported comes back as null and keeps that value through both casts,
        // so the caller has to check before calling.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_;
};

// Typed entry points into the loaded module. They dangle once the module is unloaded.
struct Exports {
    tasklib::GetTaskHandleFn GetTaskHandle;
    tasklib::GetTaskInfoFn GetTaskInfo;
    tasklib::WaitSignalFn WaitSignal;
    tasklib::SendSignalFn SendSignal;
    tasklib::RemoveSignalsFn RemoveSignals;
    tasklib::GetSystemSleepTimeFn GetSystemSleepTime;
    tasklib::GetSignalExistsHandleFn GetSignalExistsHandle;
    tasklib::FlagFn GetNoSwitchMode;
    tasklib::FlagFn IsInitializeFinalize;
    tasklib::PrintAllStacksFn PrintAllStacks;
    tasklib::FlagFn IsInTrustedThread;
};

Exports Resolve(const LoadedLibrary& library)
{
    Exports e{};
    e.GetTaskHandle = library.Find<tasklib::GetTaskHandleFn>("GetTaskHandle");
    e.GetTaskInfo = library.Find<tasklib::GetTaskInfoFn>("GetTaskInfo");
    e.WaitSignal = library.Find<tasklib::WaitSignalFn>("WaitSignal");
    e.SendSignal = library.Find<tasklib::SendSignalFn>("SendSignal");
    e.RemoveSignals = library.Find<tasklib::RemoveSignalsFn>("RemoveSignals");
    e.GetSystemSleepTime = library.Find<tasklib::GetSystemSleepTimeFn>("GetSystemSleepTime");
    e.GetSignalExistsHandle = library.Find<tasklib::GetSignalExistsHandleFn>("GetSignalExistsHandle");
    e.GetNoSwitchMode = library.Find<tasklib::FlagFn>("GetNoSwitchMode");
    e.IsInitializeFinalize = library.Find<tasklib::FlagFn>("IsInitializeFinalize");
    e.PrintAllStacks = library.Find<tasklib::PrintAllStacksFn>("PrintAllStacks");
    e.IsInTrustedThread = library.Find<tasklib::FlagFn>("IsInTrustedThread");
    return e;
}

class TaskLib : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp at once, and the framework then skips the test body,
        // so no test calls through a null pointer.
        ASSERT_NE(library_.Module(), nullptr) << kLibraryName << " does not load (system error " << GetLastError()
                                              << ")";
        lib_ = Resolve(library_);
        const void* all[] = {
            reinterpret_cast<void*>(lib_.GetTaskHandle),      reinterpret_cast<void*>(lib_.GetTaskInfo),
            reinterpret_cast<void*>(lib_.WaitSignal),         reinterpret_cast<void*>(lib_.SendSignal),
            reinterpret_cast<void*>(lib_.RemoveSignals),      reinterpret_cast<void*>(lib_.GetSystemSleepTime),
            reinterpret_cast<void*>(lib_.GetSignalExistsHandle), reinterpret_cast<void*>(lib_.GetNoSwitchMode),
            reinterpret_cast<void*>(lib_.IsInitializeFinalize), reinterpret_cast<void*>(lib_.PrintAllStacks),
            reinterpret_cast<void*>(lib_.IsInTrustedThread)};
        for (const void* p : all)
            ASSERT_NE(p, nullptr) << "an export is missing";
    }

    // Initialised before SetUp runs and destroyed after the test body, so the module stays mapped
    // for as long as lib_ is in use.
    LoadedLibrary library_{kLibraryName};
    Exports lib_{};
};

// ---------------------------------------------------------------------------------------------

TEST_F(TaskLib, EveryExportHasItsOrdinal)
{
    const struct {
        const char* Name;
        WORD Ordinal;
    } cases[] = {
        {"GetTaskHandle", 1},      {"GetTaskInfo", 2},     {"WaitSignal", 3},
        {"SendSignal", 4},         {"RemoveSignals", 5},   {"GetSystemSleepTime", 6},
        {"GetSignalExistsHandle", 7}, {"GetNoSwitchMode", 8}, {"IsInitializeFinalize", 9},
        {"PrintAllStacks", 10},    {"IsInTrustedThread", 11},
    };
    for (const auto& row : cases) {
        const FARPROC byName = GetProcAddress(library_.Module(), row.Name);
        // MAKEINTRESOURCEA puts the number in the low word of an otherwise zero pointer, which
        // GetProcAddress takes as an ordinal instead of a name. WaitSignal, for example, must give
        // the same address by name and by 3.
        const FARPROC byOrdinal = GetProcAddress(library_.Module(), MAKEINTRESOURCEA(row.Ordinal));
        ASSERT_NE(byName, nullptr) << row.Name;
        EXPECT_EQ(byName, byOrdinal) << row.Name << " is not ordinal " << row.Ordinal;
    }
    EXPECT_EQ(GetProcAddress(library_.Module(), MAKEINTRESOURCEA(12)), nullptr) << "an export beyond 11";
}

TEST_F(TaskLib, NoTaskExists)
{
    EXPECT_EQ(lib_.GetTaskHandle(), 0);
    // Handles of every kind, the one just answered included, name no task.
    for (std::int32_t task : {0, 1, 2, -1, INT_MAX, INT_MIN, lib_.GetTaskHandle()})
        EXPECT_EQ(lib_.GetTaskInfo(task), nullptr) << "task " << task;
}

TEST_F(TaskLib, ModeQueriesAnswerFalse)
{
    EXPECT_EQ(lib_.GetNoSwitchMode(), 0);
    EXPECT_EQ(lib_.IsInitializeFinalize(), 0);
    EXPECT_EQ(lib_.IsInTrustedThread(), 0);
    EXPECT_EQ(lib_.GetSystemSleepTime(), 10u);
    // There is no result to compare; the call only has to return.
    lib_.PrintAllStacks();
}

TEST_F(TaskLib, SendSignalFindsNoTask)
{
    const struct {
        const char* Name;
        std::int32_t Task, Code, Data1, Data2, Data3;
    } cases[] = {
        {"to no task", 0, 7, 1, 2, 3},
        {"to a task handle", 1, 32767, 0, 0, 0},
        {"to an invalid handle", -1, INT_MAX, INT_MIN, -1, 0},
    };
    for (const auto& row : cases)
        EXPECT_EQ(lib_.SendSignal(row.Task, row.Code, row.Data1, row.Data2, row.Data3), 0) << row.Name;
    // A time-out of 0 polls without blocking, so WAIT_TIMEOUT means the event is unset after all
    // three sends.
    EXPECT_EQ(WaitForSingleObject(lib_.GetSignalExistsHandle(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "a signal looks queued";
}

TEST_F(TaskLib, RemoveSignalsAcceptsAnyFilter)
{
    // Three 32-bit words make 12 bytes, the length passed first. The calls after it pair a null
    // pointer or a negative length with the rest, and each must return without touching memory it
    // was not given.
    const std::int32_t filter[3] = {0, 7, 0};
    lib_.RemoveSignals(filter, 12);
    lib_.RemoveSignals(nullptr, 0);
    lib_.RemoveSignals(nullptr, 12);
    lib_.RemoveSignals(filter, -1);
    // The library must still answer normally after the odd filters.
    EXPECT_EQ(lib_.GetTaskHandle(), 0);
}

// ---------------------------------------------------------------------------------------------
// WaitSignal: every wait ends without a signal; only an expired time-out marks word 2.

TEST_F(TaskLib, WaitSignalEndsWithoutSignal)
{
    const struct {
        const char* Name;
        std::int32_t Code;
        std::int32_t Timeout;
        bool MarksTimeout;
    } cases[] = {
        {"time-out 0", 7, 0, true},
        {"time-out 20 ms", 2147483647, 20, true},
        {"no limit answers at once", 32767, -1, false},
        {"negative time-out is invalid", 7, -2, false},
        {"most negative time-out is invalid", 7, INT_MIN, false},
    };
    for (const auto& row : cases) {
        // Every word pre-filled with both patterns, so that a word written by mistake shows.
        for (std::int32_t fill : {0, -1}) {
            SignalRec record;
            record.Word1 = record.Word2 = record.Word3 = record.Word4 = fill;
            EXPECT_EQ(lib_.WaitSignal(row.Code, &record, row.Timeout), 0) << row.Name;
            EXPECT_EQ(record.Word1, fill) << row.Name;
            EXPECT_EQ(record.Word2, row.MarksTimeout ? 1 : fill) << row.Name << ", fill " << fill;
            EXPECT_EQ(record.Word3, fill) << row.Name;
            EXPECT_EQ(record.Word4, fill) << row.Name;
        }
    }
}

TEST_F(TaskLib, WaitSignalWithoutRecordStillAnswers)
{
    // Time-outs 0 and 5 expire and would mark word 2, so the library has to skip that write when
    // there is no record. With -1 there is nothing to mark.
    for (std::int32_t timeout : {0, 5, -1})
        EXPECT_EQ(lib_.WaitSignal(7, nullptr, timeout), 0) << "time-out " << timeout;
}

// ---------------------------------------------------------------------------------------------
// The signal-exists event

TEST_F(TaskLib, SignalExistsHandleIsOneUnsetManualResetEvent)
{
    const HANDLE event = lib_.GetSignalExistsHandle();
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event, INVALID_HANDLE_VALUE);
    EXPECT_EQ(lib_.GetSignalExistsHandle(), event) << "a new handle on every call";
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "set without a signal";

    // Manual reset: once set it stays set through any number of waits.  Reset afterwards, so
    // the library's state is as before.
    ASSERT_TRUE(SetEvent(event)) << "not an event";
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    // The first successful wait would have reset an auto-reset event, so it is this second wait
    // that tells the two kinds apart.
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "auto-reset event";
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// This uses TEST and not the fixture, whose own library_ would hold another load reference and
// keep the module in memory after Release.
TEST(TaskLibLifetime, SignalExistsEventIsClosedWhenTheLibraryGoes)
{
    LoadedLibrary library(kLibraryName);
    ASSERT_NE(library.Module(), nullptr);
    const auto get = library.Find<tasklib::GetSignalExistsHandleFn>("GetSignalExistsHandle");
    ASSERT_NE(get, nullptr);
    const HANDLE event = get();
    DWORD flags = 0;
    // Shows that the handle is open beforehand, so the failure expected after the unload can only
    // come from its being closed.
    ASSERT_TRUE(GetHandleInformation(event, &flags));

    library.Release();
    // If another reference kept the module loaded, the event would rightly stay open and the next
    // check would prove nothing.
    ASSERT_EQ(GetModuleHandleA(kLibraryName), nullptr) << "still loaded by someone else";
    // This has to come before the library is loaded again, because Windows may give a closed
    // handle's value to a new object.
    EXPECT_FALSE(GetHandleInformation(event, &flags)) << "the event outlives the library";

    // Loaded again, the library has a working event again.
    LoadedLibrary again(kLibraryName);
    ASSERT_NE(again.Module(), nullptr);
    const HANDLE fresh = again.Find<tasklib::GetSignalExistsHandleFn>("GetSignalExistsHandle")();
    EXPECT_TRUE(GetHandleInformation(fresh, &flags));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

}  // namespace
