// The task records GetTaskInfo answers, and the lines PrintAllStacks writes about the tasks
// (also when standard error does not take them).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "abi/PString.h"
#include "hostenv/tasklib32/tests/TaskLibFixture.h"
#include "platform/Win32Objects.h"
#include "tests/support/DebugOutput.h"

namespace tasklib::testing {
namespace {

// Returns a copy as a std::string, so a result taken while a task lives can still be compared
// after the task has ended.
std::string RecordName(const TaskInfo& info)
{
    return LoadPString(info.Name);
}

// The task stores its own record pointer and thread identifier, then waits without a time-out, so
// that the test thread can look up the same record while the task still exists.
TEST_F(TaskLibTest, RecordOfARunningTask)
{
    const TaskInfo* inside = nullptr;
    DWORD thread = 0;
    const std::int32_t task = Spawn("printer task", [&] {
        inside = Lib().GetTaskInfo(Lib().GetTaskHandle());
        thread = GetCurrentThreadId();
        Lib().WaitSignal(5, nullptr, -1);
    });
    // inside and thread are plain variables, so they are read only after this has seen the baton
    // free, which the task's wait for code 5 brings about.
    SleepUntil([&] { return Lib().GetTaskInfo(task) != nullptr && Ctl().TaskGetRunningTask() == 0; });
    const TaskInfo* outside = Lib().GetTaskInfo(task);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(outside, inside) << "one record per task";
    EXPECT_EQ(outside->Defined, 1);
    EXPECT_EQ(RecordName(*outside), "printer task");
    EXPECT_EQ(outside->ThreadId, thread);

    // Ends the wait for code 5; without it the task would never return and the join would not
    // finish.
    EXPECT_EQ(Lib().SendSignal(task, 5, 0, 0, 0), 1);
    Join(task);
    EXPECT_EQ(Lib().GetTaskInfo(task), nullptr) << "an ended task still has a record";
    // The record handed out earlier stays readable and says the task is gone.
    EXPECT_EQ(outside->Defined, 0);
    // outside is read through again after the task's end: Defined has dropped from 1 to 0 while
    // the name stays.
    EXPECT_EQ(RecordName(*outside), "printer task");
}

// Each name goes through both ways of making a task, Spawn and TaskAdoptThread, which must cut it
// alike.
TEST_F(TaskLibTest, RecordNameIsCutTo87Characters)
{
    // The character after the 87th differs from the x's before it, so a cut one place too late
    // shows in the text: n88 ends in y, and n300 is 87 x's followed by 213 z's.
    const std::string n87(87, 'x');
    const std::string n88 = n87 + "y";
    const std::string n300 = n87 + std::string(213, 'z');
    const struct {
        const char* Row;
        const char* Name;
        // A reference is enough here: the temporaries made from the literals live as long as
        // cases, because brace initialisation of an aggregate extends them.
        const std::string& Expected;
    } cases[] = {
        {"null", nullptr, ""},
        {"empty", "", ""},
        {"short", "t", "t"},
        {"87 characters", n87.c_str(), n87},
        {"88 characters", n88.c_str(), n87},
        {"300 characters", n300.c_str(), n87},
    };
    for (const auto& row : cases) {
        std::string created;
        // The name is read inside the task because GetTaskInfo answers null once the task has
        // ended; created is read only after the join.
        const std::int32_t task =
            Spawn(row.Name, [&] { created = RecordName(*Lib().GetTaskInfo(Lib().GetTaskHandle())); });
        Join(task);
        const std::int32_t self = Ctl().TaskAdoptThread(row.Name);
        ASSERT_NE(self, 0);
        const std::string adopted = RecordName(*Lib().GetTaskInfo(self));
        // A thread that is still a task gets its old handle back from TaskAdoptThread, so the next
        // row's name would not be tested without leaving here.
        Ctl().TaskLeaveThread();
        EXPECT_EQ(created, row.Expected) << row.Row << ", created task";
        EXPECT_EQ(adopted, row.Expected) << row.Row << ", adopted thread";
    }
}

TEST_F(TaskLibTest, NoRecordForHandlesThatNameNoTask)
{
    const std::int32_t ended = Spawn("ended", [] {});
    Join(ended);
    // Handles count up by one, so ended + 1 is the one the next task would get.
    for (const std::int32_t task : {ended, ended + 1, 0, -1, INT_MIN, INT_MAX})
        EXPECT_EQ(Lib().GetTaskInfo(task), nullptr) << "task " << task;
}

// ---------------------------------------------------------------------------------------------
// PrintAllStacks writes to whatever the process's standard error handle is at the call.

// A scratch file put in place of standard error, deleted when it goes.
class CapturedStandardError {
public:
    CapturedStandardError() : saved_(GetStdHandle(STD_ERROR_HANDLE))
    {
        char folder[MAX_PATH] = {};
        char name[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        // With 0 as the unique number the call also creates the empty file, which CREATE_ALWAYS
        // below then opens over.
        GetTempFileNameA(folder, "tsk", 0, name);
        // Read access is for Text, which reads back through this same handle; closing the handle
        // deletes the file.
        file_ = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file_ != INVALID_HANDLE_VALUE)
            SetStdHandle(STD_ERROR_HANDLE, file_);
    }
    ~CapturedStandardError()
    {
        // Restored before the close, so that standard error is not left naming a closed handle.
        Restore();
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
    }
    // A copy would close the same handle a second time.
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    bool Ready() const { return file_ != INVALID_HANDLE_VALUE; }
    // May be called repeatedly: the tests call it before they read the text, and the destructor
    // calls it again.
    void Restore() { SetStdHandle(STD_ERROR_HANDLE, saved_); }
    // Everything written so far.
    std::string Text() const
    {
        std::string text;
        // Reading and writing share one file position; reading on to the end leaves it where a
        // later write appends.
        SetFilePointer(file_, 0, nullptr, FILE_BEGIN);
        char buffer[1024];
        DWORD n = 0;
        // A successful read of 0 bytes marks the end of the file.
        while (ReadFile(file_, buffer, sizeof buffer, &n, nullptr) && n != 0)
            text.append(buffer, n);
        return text;
    }

private:
    HANDLE saved_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};

TEST_F(TaskLibTest, PrintAllStacksWritesOneLinePerTask)
{
    const std::int32_t self = AdoptTestThread("main");
    const std::int32_t waiter = Spawn("waiter", [&] { Lib().WaitSignal(7, nullptr, -1); });
    const std::int32_t gone = Spawn("gone", [] {});
    Join(gone);  // meanwhile the waiter runs until it waits
    // The test thread holds the baton from here through the printing, so this task has not begun
    // and shows as ready.
    const std::int32_t worker = Spawn("worker", [] {});

    CapturedStandardError capture;
    ASSERT_TRUE(capture.Ready());
    Lib().PrintAllStacks();
    capture.Restore();

    // The ended task's handle lies between those of waiter and worker, and it gets no line.
    const std::string expected = "task " + std::to_string(self) + " \"main\": running\n" +  //
                                 "task " + std::to_string(waiter) + " \"waiter\": waiting for code 7\n" +
                                 "task " + std::to_string(worker) + " \"worker\": ready\n";
    EXPECT_EQ(capture.Text(), expected);
    EXPECT_EQ(Ctl().TaskGetPrintAllStacksCalls(), 1);
    EXPECT_EQ(Lib().SendSignal(waiter, 7, 0, 0, 0), 1);
}

// A standard error that takes no writes: the debugger is told once with the system's reason,
// and the first line written to a standard error that works again comes after a line telling
// how many were lost.
TEST_F(TaskLibTest, PrintAllStacksCountsTheLinesStandardErrorDidNotTake)
{
    const std::int32_t self = AdoptTestThread("main");
    char folder[MAX_PATH] = {};
    char name[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameA(folder, "tsk", 0, name), 0u);
    // GetTempFileNameA has already created the file, hence OPEN_EXISTING. Without GENERIC_WRITE
    // every write through this handle fails with access denied, system error 5.
    const platform::win32::FileHandle readOnly(CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                           FILE_FLAG_DELETE_ON_CLOSE, nullptr));
    ASSERT_TRUE(readOnly) << GetLastError();
    const testing_support::CapturedDebugOutput debugger;
    ASSERT_TRUE(debugger.Ready());
    const HANDLE saved = GetStdHandle(STD_ERROR_HANDLE);
    SetStdHandle(STD_ERROR_HANDLE, readOnly.Get());
    // The test thread is the only task, so each call writes one line and the two calls lose two.
    Lib().PrintAllStacks();
    Lib().PrintAllStacks();
    SetStdHandle(STD_ERROR_HANDLE, saved);
    const std::vector<std::string> notes = debugger.TextsStartingWith("tasklib32: ");
    ASSERT_EQ(notes.size(), 1u) << "one note for one cause";
    // rfind with position 0 matches only at the start of the text.
    EXPECT_EQ(notes[0].rfind("tasklib32: cannot write standard error: ", 0), 0u) << notes[0];
    EXPECT_NE(notes[0].find("(system error 5)"), std::string::npos) << "a handle without write access: " << notes[0];
    const std::string line = "task " + std::to_string(self) + " \"main\": running\n";
    EXPECT_EQ(debugger.TextsStartingWith(line).size(), 2u) << "the debugger has every line";

    CapturedStandardError capture;
    ASSERT_TRUE(capture.Ready());
    Lib().PrintAllStacks();
    Lib().PrintAllStacks();
    capture.Restore();
    const std::string text = capture.Text();
    const std::string notice = "2 lines lost before this one: standard error could not be written: ";
    EXPECT_EQ(text.rfind(notice, 0), 0u) << text;
    // The system's reason at the end of the notice is not compared. Everything after the first
    // newline must be exactly the two task lines, so a repeated notice would fail the check.
    const std::size_t first = text.find('\n');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(text.substr(first + 1), line + line) << "told once";
}

}  // namespace
}  // namespace tasklib::testing
