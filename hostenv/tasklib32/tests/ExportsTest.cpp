// TASKLIB32.DLL as a binary: its exports and ordinals, the variant without IsInTrustedThread,
// the configured values, Boolean arguments and the library's lifetime.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>

#include "hostenv/tasklib32/tests/TaskLibFixture.h"
#include "hostenv/common/win32/ExportLookup.h"

namespace tasklib::testing {
namespace {

void ExpectExportsAt(HMODULE module, const ExportName* exports, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const FARPROC byName = GetProcAddress(module, exports[i].Name);
        const FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(exports[i].Ordinal));
        ASSERT_NE(byName, nullptr) << exports[i].Name;
        EXPECT_EQ(byName, byOrdinal) << exports[i].Name << " is not ordinal " << exports[i].Ordinal;
    }
}

TEST_F(TaskLibTest, EveryExportHasItsOrdinal)
{
    ExpectExportsAt(Module(), kInterfaceExports, std::size(kInterfaceExports));
    ExpectExportsAt(Module(), kControlExports, std::size(kControlExports));
    for (const WORD unused : {WORD{12}, WORD{99}, WORD{113}})
        EXPECT_EQ(GetProcAddress(Module(), MAKEINTRESOURCEA(unused)), nullptr) << "ordinal " << unused;
}

TEST_F(NoTrustedVariantTest, LacksOnlyIsInTrustedThread)
{
    EXPECT_EQ(GetProcAddress(Module(), "IsInTrustedThread"), nullptr);
    EXPECT_EQ(GetProcAddress(Module(), MAKEINTRESOURCEA(11)), nullptr);
    ExpectExportsAt(Module(), kInterfaceExports, std::size(kInterfaceExports) - 1);
    ExpectExportsAt(Module(), kControlExports, std::size(kControlExports));
    char loaded[MAX_PATH] = {};
    GetModuleFileNameA(Module(), loaded, MAX_PATH);
    EXPECT_STRCASEEQ(loaded, NoTrustedVariantPath().c_str()) << "another TASKLIB32.DLL was loaded";
}

TEST_F(NoTrustedVariantTest, RunsTasks)
{
    std::atomic<std::int32_t> seen{0};
    const std::int32_t task = Spawn("variant", [&] { seen = Lib().GetTaskHandle(); });
    Join(task);
    EXPECT_EQ(seen, task);
}

// ---------------------------------------------------------------------------------------------
// Configured values: fresh defaults, then what the control exports set.

TEST_F(TaskLibTest, FreshLibraryHasTheDefaults)
{
    EXPECT_EQ(Lib().GetSystemSleepTime(), 10u);
    EXPECT_EQ(Lib().GetNoSwitchMode(), 0);
    EXPECT_EQ(Lib().IsInitializeFinalize(), 0);
    EXPECT_EQ(Ctl().TaskGetPrintAllStacksCalls(), 0);
    EXPECT_EQ(Ctl().TaskGetRunningTask(), 0);
    EXPECT_EQ(Ctl().TaskGetSwitchCount(), 0);
    EXPECT_EQ(Ctl().TaskGetRaiseCount(), 0);
    EXPECT_EQ(Lib().GetTaskHandle(), 0);
    EXPECT_EQ(Lib().IsInTrustedThread(), 0);
}

TEST_F(TaskLibTest, SystemSleepTimeIsWhatWasSet)
{
    for (std::uint32_t ms : {0u, 1u, 25u, 1000u, UINT32_MAX}) {
        Ctl().TaskSetSystemSleepTime(ms);
        EXPECT_EQ(Lib().GetSystemSleepTime(), ms);
    }
}

// A Boolean argument takes a 32-bit slot of which only the low byte counts; a Boolean result is
// exactly 0 or 1.  The setters are called through a 32-bit argument to put junk above the byte.
TEST_F(TaskLibTest, FlagsFollowOnlyTheLowByte)
{
    using WideSetter = void(SP_STDCALL*)(std::uint32_t);
    const struct {
        const char* Name;
        WideSetter Set;
        FlagFn Get;
    } flags[] = {
        {"no-switch mode", reinterpret_cast<WideSetter>(reinterpret_cast<void*>(Ctl().TaskSetNoSwitchMode)), Lib().GetNoSwitchMode},
        {"initialize/finalize", reinterpret_cast<WideSetter>(reinterpret_cast<void*>(Ctl().TaskSetInitializeFinalize)),
         Lib().IsInitializeFinalize},
    };
    const struct {
        std::uint32_t Slot;
        Bool8 Answer;
    } values[] = {
        {1, 1}, {0, 0}, {0xFF, 1}, {0x100, 0}, {0xFFFFFF00u, 0}, {0xFFFFFF02u, 1}, {0x80, 1},
    };
    for (const auto& flag : flags) {
        for (const auto& value : values) {
            flag.Set(value.Slot);
            EXPECT_EQ(flag.Get(), value.Answer) << flag.Name << " set with 0x" << std::hex << value.Slot;
        }
    }
}

TEST_F(TaskLibTest, PrintAllStacksCountsItsCalls)
{
    for (int i = 1; i <= 3; ++i) {
        Lib().PrintAllStacks();
        EXPECT_EQ(Ctl().TaskGetPrintAllStacksCalls(), i);
    }
}

// ---------------------------------------------------------------------------------------------
// The signal-exists event and the library's lifetime

TEST_F(TaskLibTest, SignalExistsHandleIsOneManualResetEvent)
{
    const HANDLE event = Lib().GetSignalExistsHandle();
    ASSERT_NE(event, nullptr);
    ASSERT_NE(event, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Lib().GetSignalExistsHandle(), event) << "a new handle on every call";
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "set without a signal";
    // Manual reset: once set it stays set through any number of waits.  Reset afterwards, so
    // the library's state is as before.
    ASSERT_TRUE(SetEvent(event)) << "not an event";
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_OBJECT_0)) << "auto-reset event";
    ASSERT_TRUE(ResetEvent(event));
}

TEST(TaskLibLifetime, SignalExistsEventIsClosedWhenTheLibraryGoes)
{
    auto library = std::make_unique<LoadedTaskLib>();
    ASSERT_TRUE(library->Complete());
    const HANDLE event = library->Lib.GetSignalExistsHandle();
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(event, &flags));

    library.reset();
    ASSERT_EQ(GetModuleHandleA(kLibraryName), nullptr) << "still loaded by someone else";
    EXPECT_FALSE(GetHandleInformation(event, &flags)) << "the event outlives the library";

    // Loaded again, the library has a working event again.
    LoadedTaskLib again;
    ASSERT_TRUE(again.Complete());
    const HANDLE fresh = again.Lib.GetSignalExistsHandle();
    EXPECT_TRUE(GetHandleInformation(fresh, &flags));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// A task that waits for one signal of code 5 and keeps its data1.
struct WaiterTask {
    WaitSignalFn Wait = nullptr;
    std::atomic<bool> Started{false};
    std::atomic<std::int32_t> Received{0};
    HANDLE Thread = nullptr;

    static void SP_STDCALL Run(void* param)
    {
        auto* self = static_cast<WaiterTask*>(param);
        DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self->Thread, SYNCHRONIZE,
                        FALSE, 0);
        self->Started = true;
        SignalRec record = FilledRecord(0);
        self->Wait(5, &record, -1);
        self->Received = record.Word3;
    }
};

// A host that lets the library go while a created task still runs must not pull the code from
// under that task: the task's thread keeps the library until it has ended.
TEST(TaskLibLifetime, LibraryStaysLoadedWhileACreatedTaskRuns)
{
    WaiterTask shared;
    std::int32_t task = 0;
    {
        LoadedTaskLib library;
        ASSERT_TRUE(library.Complete());
        shared.Wait = library.Lib.WaitSignal;
        task = library.Ctl.TaskCreate("outlives its host's reference", &WaiterTask::Run, &shared);
        ASSERT_NE(task, 0);
        while (!shared.Started)
            Sleep(1);
    }
    const HMODULE module = GetModuleHandleA(kLibraryName);
    ASSERT_NE(module, nullptr) << "unloaded under a running task";

    const auto send = hostenv::win32::ResolveExport<SendSignalFn>(module, "SendSignal");
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send(task, 5, 77, 0, 0), 1);
    ASSERT_EQ(WaitForSingleObject(shared.Thread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(shared.Thread);
    EXPECT_EQ(shared.Received, 77);
    EXPECT_EQ(GetModuleHandleA(kLibraryName), nullptr) << "the task's reference was not given back";
}

}  // namespace
}  // namespace tasklib::testing
