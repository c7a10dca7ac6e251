// The task-aware handle wait over both task libraries, one set of tests: the real cooperative
// TASKLIB32.DLL, bound the way the driver binds it (only one task runs at a time, so another
// task can only do its part while the waiting task is inside the library's signal wait), and
// the scripted library, where the other party is a thread that acts once the task waits.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "hostenv/tasklib32/TaskControl.h"
#include "tasks/TaskLibrary.h"
#include "tasks/Waits.h"
#include "tasks/WinWait.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"
#include "tests/support/FakeErrorLibrary.h"
#include "tests/support/HostModule.h"

namespace tasks::testing {
namespace {

namespace control = tasklib::control;

constexpr std::int32_t kLimit = 5000;  // a time-out no passing test reaches

// Another party of a test, running its body concurrently with the test's task; joined when it
// goes.
class OtherParty {
public:
    virtual ~OtherParty() = default;
    // False when the library refused the thread or task (the body never runs).
    virtual bool Started() const = 0;
    // True once the body has returned (waits for it up to the limit).
    virtual bool Joined() = 0;
};

// A task library under test: the test's thread becomes a task of it for the library's lifetime.
class LibraryUnderTest {
public:
    virtual ~LibraryUnderTest() = default;
    // False when the library is not there or its test exports are missing.
    virtual bool Ready() const = 0;
    // Starts body as another party that the library lets run while the test's task waits
    // inside it.
    virtual std::unique_ptr<OtherParty> Start(std::function<void()> body) = 0;
    // Called by another party: returns once the test's task has had its turn and waits inside
    // the library again.
    virtual void LetTheTaskWait() = 0;
};

void SP_STDCALL RunBody(void* body) { (*static_cast<std::function<void()>*>(body))(); }

// TASKLIB32.DLL as the driver binds it; other parties are tasks of the library.
class RealTaskLibrary final : public LibraryUnderTest {
public:
    RealTaskLibrary()
    {
        const HMODULE library = GetModuleHandleA("TASKLIB32.DLL");
        if (library == nullptr)
            return;
        Create = testing_support::ResolveExport<control::TaskCreateFn>(library, control::kTaskCreate);
        Join = testing_support::ResolveExport<control::TaskJoinFn>(library, control::kTaskJoin);
        Leave = testing_support::ResolveExport<control::TaskLeaveThreadFn>(library, control::kTaskLeaveThread);
        const auto adopt = testing_support::ResolveExport<control::TaskAdoptThreadFn>(library, control::kTaskAdoptThread);
        if (Create == nullptr || Join == nullptr || Leave == nullptr || adopt == nullptr)
            return;
        LookUpOptionalTaskFunctions();
        Adopted = adopt("wait test") != 0;
    }
    ~RealTaskLibrary() override
    {
        if (Adopted)
            Leave();
    }

    bool Ready() const override { return Adopted; }
    std::unique_ptr<OtherParty> Start(std::function<void()> body) override
    {
        return std::make_unique<OtherTask>(*this, std::move(body));
    }
    // The other task sleeps inside the library, so the scheduler runs the test's task until it
    // waits again.
    void LetTheTaskWait() override { TaskSleep(200); }

private:
    class OtherTask final : public OtherParty {
    public:
        OtherTask(RealTaskLibrary& library, std::function<void()> body)
            : Library(library), Body(std::move(body)), Handle(library.Create("other party", RunBody, &Body))
        {
        }
        // Joined on every path, so that the body and what it uses outlive it.
        ~OtherTask() override { Joined(); }
        bool Started() const override { return Handle != 0; }
        bool Joined() override
        {
            if (Handle != 0 && Library.Join(Handle, kLimit) != 0)
                Handle = 0;
            return Handle == 0;
        }

    private:
        RealTaskLibrary& Library;
        std::function<void()> Body;
        std::int32_t Handle;
    };

    control::TaskCreateFn Create = nullptr;
    control::TaskJoinFn Join = nullptr;
    control::TaskLeaveThreadFn Leave = nullptr;
    bool Adopted = false;
};

// The scripted library; other parties are plain threads that start once the task waits.
class ScriptedLibraryUnderTest final : public LibraryUnderTest {
public:
    ScriptedLibraryUnderTest() { Lib.BecomeTask(kTask); }

    bool Ready() const override { return true; }
    std::unique_ptr<OtherParty> Start(std::function<void()> body) override
    {
        return std::make_unique<OtherThread>([this, body = std::move(body)] {
            if (Lib.AwaitTaskWaiting(kTask))
                body();
        });
    }
    void LetTheTaskWait() override { Lib.AwaitTaskWaiting(kTask); }

private:
    class OtherThread final : public OtherParty {
    public:
        explicit OtherThread(std::function<void()> body) : Thread(std::move(body)) {}
        bool Started() const override { return Thread.Started(); }
        bool Joined() override
        {
            Thread.Join();
            return true;
        }

    private:
        TestThread Thread;
    };

    static constexpr std::int32_t kTask = 1;
    ScriptedTaskLibrary Lib;
};

struct LibraryCase {
    const char* Name;
    std::unique_ptr<LibraryUnderTest> (*Make)();
};

const LibraryCase kLibraries[] = {
    {"TASKLIB32", [] { return std::unique_ptr<LibraryUnderTest>(new RealTaskLibrary); }},
    {"Scripted", [] { return std::unique_ptr<LibraryUnderTest>(new ScriptedLibraryUnderTest); }},
};

class TaskLibrariesWaitTest : public ::testing::TestWithParam<LibraryCase> {
protected:
    void SetUp() override
    {
        Library = GetParam().Make();
        ASSERT_TRUE(Library->Ready()) << "TASKLIB32.DLL or its test exports missing";
    }
    void TearDown() override
    {
        DestroySpareWaitObject();
        Library.reset();
    }

    testing_support::FakeErrorLibrary Errors;
    std::unique_ptr<LibraryUnderTest> Library;
};

TEST_P(TaskLibrariesWaitTest, AnotherPartyWakesTheWaitingTask)
{
    KernelHandle event(NewEvent());
    const std::unique_ptr<OtherParty> setter = Library->Start([&] { SetEvent(event.Get()); });
    ASSERT_TRUE(setter->Started());
    const HANDLE handle = event.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, kLimit), 0u);
    EXPECT_TRUE(setter->Joined());
    EXPECT_EQ(Errors.ProtocolDepth, 0);
    EXPECT_TRUE(Errors.Reports.empty());
}

TEST_P(TaskLibrariesWaitTest, MutexReleasedByAnotherPartyEndsOwnedByTheWaitingTask)
{
    KernelHandle never(NewEvent());
    KernelHandle mutex(NewMutex());
    KernelHandle held(NewEvent());
    const std::unique_ptr<OtherParty> holder = Library->Start([&] {
        WaitForSingleObject(mutex.Get(), INFINITE);
        SetEvent(held.Get());
        Library->LetTheTaskWait();
        ReleaseMutex(mutex.Get());
    });
    ASSERT_TRUE(holder->Started());
    const HANDLE first = held.Get();
    ASSERT_EQ(WinWaitForMultipleObjects(1, &first, kLimit), 0u);
    const HANDLE handles[2] = {never.Get(), mutex.Get()};
    EXPECT_EQ(WinWaitForMultipleObjects(2, handles, kLimit), 1u);
    EXPECT_TRUE(holder->Joined());
    // The task's own thread owns it, once.
    EXPECT_NE(ReleaseMutex(mutex.Get()), FALSE);
    EXPECT_EQ(ReleaseMutex(mutex.Get()), FALSE);
}

TEST_P(TaskLibrariesWaitTest, TimeOutAnswers258WithoutAReport)
{
    KernelHandle never(NewEvent());
    const HANDLE handle = never.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, 50), kWaitTimedOut);
    EXPECT_TRUE(Errors.Reports.empty());
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_P(TaskLibrariesWaitTest, ThreadThatIsNoTaskGetsThePlainWait)
{
    const PlainWaitAnswers answers = WaitOnAThreadThatIsNoTask(kLimit);
    EXPECT_EQ(answers.TimedOut, kWaitTimedOut);
    EXPECT_EQ(answers.Woken, 1u);
}

std::string LibraryName(const ::testing::TestParamInfo<LibraryCase>& library) { return library.param.Name; }

INSTANTIATE_TEST_SUITE_P(BothTaskLibraries, TaskLibrariesWaitTest, ::testing::ValuesIn(kLibraries), LibraryName);

}  // namespace
}  // namespace tasks::testing
