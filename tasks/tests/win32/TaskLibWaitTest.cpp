// The task-aware handle wait with the real cooperative task library TASKLIB32.DLL, bound the
// way the driver binds it: only one task runs at a time, so another task can only do its part
// while the waiting task is inside the library's signal wait.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <utility>

#include "hostenv/tasklib32/TaskControl.h"
#include "tasks/TaskLibrary.h"
#include "tasks/Waits.h"
#include "tasks/WinWait.h"
#include "tasks/tests/win32/WaitTestSupport.h"
#include "tests/support/FakeErrorLibrary.h"

namespace tasks::testing {
namespace {

namespace control = tasklib::control;

constexpr std::int32_t kLimit = 5000;  // what a wait that lets no other task run ends with

void SP_STDCALL RunBody(void* body) { (*static_cast<std::function<void()>*>(body))(); }

template <class Fn>
Fn Resolve(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The test's thread is a task of the library for the fixture's lifetime.
class TaskLibWaitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Library = GetModuleHandleA("TASKLIB32.DLL");
        ASSERT_NE(Library, nullptr);
        Create = Resolve<control::TaskCreateFn>(Library, control::kTaskCreate);
        Adopt = Resolve<control::TaskAdoptThreadFn>(Library, control::kTaskAdoptThread);
        Leave = Resolve<control::TaskLeaveThreadFn>(Library, control::kTaskLeaveThread);
        Join = Resolve<control::TaskJoinFn>(Library, control::kTaskJoin);
        ASSERT_TRUE(Create && Adopt && Leave && Join) << "control exports missing";
        LookUpOptionalTaskFunctions();
        ASSERT_NE(Adopt("wait test"), 0);
    }
    void TearDown() override
    {
        DestroySpareWaitObject();
        if (Leave != nullptr)
            Leave();
    }

    // A task of its own running body, joined when the object goes (on every path, so that
    // the body and what it uses outlive it).
    class OtherTask {
    public:
        OtherTask(TaskLibWaitTest& test, const char* name, std::function<void()> body)
            : Test(test), Body(std::move(body)), Handle(test.Create(name, RunBody, &Body))
        {
        }
        ~OtherTask() { Joined(); }
        OtherTask(const OtherTask&) = delete;
        OtherTask& operator=(const OtherTask&) = delete;

        bool Started() const { return Handle != 0; }
        bool Joined()
        {
            if (Handle != 0 && Test.Join(Handle, kLimit) != 0)
                Handle = 0;
            return Handle == 0;
        }

    private:
        TaskLibWaitTest& Test;
        std::function<void()> Body;
        std::int32_t Handle;
    };

    testing_support::FakeErrorLibrary Errors;
    HMODULE Library = nullptr;
    control::TaskCreateFn Create = nullptr;
    control::TaskAdoptThreadFn Adopt = nullptr;
    control::TaskLeaveThreadFn Leave = nullptr;
    control::TaskJoinFn Join = nullptr;
};

TEST_F(TaskLibWaitTest, AnotherTaskRunsWhileATaskWaitsAndWakesIt)
{
    KernelHandle event(NewEvent());
    OtherTask setter(*this, "setter", [&] { SetEvent(event.Get()); });
    ASSERT_TRUE(setter.Started());
    const HANDLE handle = event.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, kLimit), 0u);
    EXPECT_TRUE(setter.Joined());
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(TaskLibWaitTest, MutexReleasedByAnotherTaskEndsOwnedByTheWaitingTask)
{
    KernelHandle never(NewEvent());
    KernelHandle mutex(NewMutex());
    KernelHandle held(NewEvent());
    OtherTask holder(*this, "holder", [&] {
        WaitForSingleObject(mutex.Get(), INFINITE);
        SetEvent(held.Get());
        // Lets the waiting task run, and start its wait for the mutex, meanwhile.
        TaskSleep(200);
        ReleaseMutex(mutex.Get());
    });
    ASSERT_TRUE(holder.Started());
    const HANDLE first = held.Get();
    ASSERT_EQ(WinWaitForMultipleObjects(1, &first, kLimit), 0u);
    const HANDLE handles[2] = {never.Get(), mutex.Get()};
    EXPECT_EQ(WinWaitForMultipleObjects(2, handles, kLimit), 1u);
    EXPECT_TRUE(holder.Joined());
    EXPECT_NE(ReleaseMutex(mutex.Get()), FALSE);
    EXPECT_EQ(ReleaseMutex(mutex.Get()), FALSE);
}

TEST_F(TaskLibWaitTest, TimeOutAnswers258WithoutAReport)
{
    KernelHandle never(NewEvent());
    const HANDLE handle = never.Get();
    EXPECT_EQ(WinWaitForMultipleObjects(1, &handle, 50), kWaitTimedOut);
    EXPECT_TRUE(Errors.Reports.empty());
    EXPECT_EQ(Errors.ProtocolDepth, 0);
}

TEST_F(TaskLibWaitTest, ThreadThatIsNoTaskGetsThePlainWait)
{
    const PlainWaitAnswers answers = WaitOnAThreadThatIsNoTask(kLimit);
    EXPECT_EQ(answers.TimedOut, kWaitTimedOut);
    EXPECT_EQ(answers.Woken, 1u);
}

}  // namespace
}  // namespace tasks::testing
