// A test with TASKLIB32.DLL freshly loaded, and the tasks it starts.  Windows tests only.
#include "hostenv/tasklib32/tests/TaskLibFixture.h"

namespace tasklib::testing {

struct TaskLibTest::Body {
    std::function<void()> Run;
    std::int32_t Task = 0;
    HANDLE Thread = nullptr;  // the task's thread, to wait until it has gone
    ~Body()
    {
        if (Thread != nullptr)
            CloseHandle(Thread);
    }
};

TaskLibTest::TaskLibTest() = default;
TaskLibTest::~TaskLibTest() = default;

void TaskLibTest::SetUp()
{
    dll_ = std::make_unique<LoadedTaskLib>(LibraryFile());
    ASSERT_TRUE(dll_->Complete()) << "missing: " << ::testing::PrintToString(dll_->Missing);
}

void TaskLibTest::TearDown()
{
    if (dll_ == nullptr || !dll_->Complete())
        return;
    if (adopted_)
        Ctl().TaskLeaveThread();
    JoinAll();
    dll_.reset();
}

void SP_STDCALL TaskLibTest::RunBody(void* param)
{
    auto* body = static_cast<Body*>(param);
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &body->Thread, SYNCHRONIZE,
                    FALSE, 0);
    body->Run();
}

std::int32_t TaskLibTest::Spawn(const char* name, std::function<void()> body)
{
    bodies_.push_back(std::make_unique<Body>());
    Body& b = *bodies_.back();
    b.Run = std::move(body);
    b.Task = Ctl().TaskCreate(name, &RunBody, &b);
    EXPECT_NE(b.Task, 0) << "TaskCreate refused " << name;
    return b.Task;
}

std::int32_t TaskLibTest::AdoptTestThread(const char* name)
{
    const std::int32_t task = Ctl().TaskAdoptThread(name);
    EXPECT_NE(task, 0) << "TaskAdoptThread refused";
    adopted_ = task != 0;
    return task;
}

void TaskLibTest::Join(std::int32_t task)
{
    EXPECT_EQ(Ctl().TaskJoin(task, -1), 1) << "task " << task;
}

void TaskLibTest::JoinAll()
{
    // A created task's thread holds the library until it has gone; waiting for the threads
    // makes the unload below real.
    for (const auto& body : bodies_) {
        if (body->Task == 0)
            continue;
        Join(body->Task);
        if (body->Thread != nullptr)
            WaitForSingleObject(body->Thread, INFINITE);
    }
    bodies_.clear();
}

void TaskLibTest::SleepUntil(const std::function<bool()>& condition)
{
    while (!condition())
        Sleep(1);
}

SignalRec FilledRecord(std::int32_t fill)
{
    SignalRec record;
    record.Word1 = record.Word2 = record.Word3 = record.Word4 = fill;
    return record;
}

}  // namespace tasklib::testing
