// The wait object itself: handing over and withdrawing a wait, and both ways of destroying it
// with an idle thread and with one that does not end (stuck inside the task library).
#include "tasks/WaitObject.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "tasks/TaskLibrary.h"
#include "tasks/tests/win32/ScriptedTaskLibrary.h"
#include "tasks/tests/win32/WaitTestSupport.h"

namespace tasks::testing {
namespace {

// Each test makes its own thread the task of a scripted task library, then has a wait object's
// thread wait for handles on its behalf. StartWait hands the handles over, and the answer comes
// back as a signal that the object's thread sends and AwaitAnswer collects through the library.
// The sequence number carried in that signal ties an answer to its wait. The tests read the
// library's records of removals and sent signals to check what a started, refused or cancelled
// wait leaves behind.
constexpr std::int32_t kTask = 1;

class WaitObjectTest : public ::testing::Test {
protected:
    void SetUp() override { Lib.BecomeTask(kTask); }

    // The answer to the object's current wait, through the library's signal wait.
    bool AwaitAnswer(SignalRec& record)
    {
        record = SignalRec{};
        return FromBool8(TaskLib().WaitSignal(kWaitDoneSignal, &record, 10000));
    }

    // As a fixture member it outlives the objects local to a test body, whose threads send through
    // it.
    ScriptedTaskLibrary Lib;
};

TEST_F(WaitObjectTest, StartWaitHandsTheWaitToTheThread)
{
    tWaitObjectPtr object = tWaitObject::Create();
    ASSERT_NE(object, nullptr);
    KernelHandle never(NewEvent());
    KernelHandle set(NewEvent(true, true));
    const HANDLE handles[2] = {never.Get(), set.Get()};
    // Read before StartWait, which takes the current number for this wait and moves the counter on
    // by one.
    const std::uint32_t number = WaitSequence.load();
    ASSERT_TRUE(object->StartWait(2, handles, -1));

    // The cancel event goes after the caller's two handles, so their indexes stay as passed: set
    // is at 1, which WaitResult reports below.
    EXPECT_EQ(object->HandleCount, 3u);
    EXPECT_EQ(object->Handles, (tHandleArray{never.Get(), set.Get(), object->CancelEvent.Get()}));
    EXPECT_EQ(object->Sequence, number);
    EXPECT_EQ(WaitSequence.load(), number + 1);
    ASSERT_EQ(Lib.Removals().size(), 1u);
    // The filter is three 32-bit words, hence a size of 12 bytes.
    EXPECT_EQ(Lib.Removals()[0], (RemoveCall{kTask, kWaitDoneSignal, 0, 12}));

    SignalRec record;
    ASSERT_TRUE(AwaitAnswer(record));
    EXPECT_EQ(record.Word3, 0);
    EXPECT_EQ(record.Word4, static_cast<std::int32_t>(number));
    EXPECT_EQ(object->WaitResult.load(), 1u);
    object.reset();
}

TEST_F(WaitObjectTest, StartWaitRefusesCountsTheThreadCannotWaitFor)
{
    tWaitObjectPtr object = tWaitObject::Create();
    ASSERT_NE(object, nullptr);
    KernelHandle set(NewEvent(true, true));
    // Windows waits for at most 64 handles at once; 64 from the caller plus the cancel event would
    // make 65.
    const std::vector<HANDLE> many(64, set.Get());
    struct Case {
        const char* Name;
        std::uint32_t Count;
        const HANDLE* Handles;
    } cases[] = {
        {"no handles", 0, many.data()},
        {"no room for the cancel event", 64, many.data()},
        {"null array", 1, nullptr},
    };
    const std::uint32_t number = WaitSequence.load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_FALSE(object->StartWait(c.Count, c.Handles, -1));
    }
    EXPECT_EQ(WaitSequence.load(), number);
    EXPECT_TRUE(Lib.Removals().empty());
    // Ending the thread first means no late signal can slip in after the check.
    object.reset();
    EXPECT_TRUE(Lib.Sent().empty());
}

TEST_F(WaitObjectTest, CancelledWaitSendsNothingAndTheNextWaitIsServed)
{
    tWaitObjectPtr object = tWaitObject::Create();
    ASSERT_NE(object, nullptr);
    KernelHandle never(NewEvent());
    KernelHandle set(NewEvent(true, true));
    const HANDLE first = never.Get();
    ASSERT_TRUE(object->StartWait(1, &first, -1));
    // The first handle is never signalled, so only this withdrawal can end that wait and free the
    // thread for the next.
    object->CancelWait();
    const HANDLE second = set.Get();
    ASSERT_TRUE(object->StartWait(1, &second, -1));
    const std::int32_t number = static_cast<std::int32_t>(object->Sequence);

    SignalRec record;
    ASSERT_TRUE(AwaitAnswer(record));
    EXPECT_EQ(record.Word4, number);
    object.reset();
    // Only the second wait was answered, and only once.
    ASSERT_EQ(Lib.Sent().size(), 1u);
    EXPECT_EQ(Lib.Sent()[0].Data2, number);
}

TEST_F(WaitObjectTest, DestroyEndsTheThreadAndClosesEveryHandle)
{
    struct Case {
        const char* Name;
        bool AtUnload;  // DestroyAtUnload, not the end of the owner
        bool Stuck;     // the thread hangs inside SendSignal and never ends by itself
    } cases[] = {
        {"ordinary, idle thread", false, false},
        {"ordinary, stuck thread: ended forcibly after the limit", false, true},
        {"at unload, idle thread", true, false},
        {"at unload, stuck thread: ended forcibly after the limit", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KernelHandle sending(NewEvent());
        KernelHandle never(NewEvent());
        // The previous round's function refers to events that no longer exist.
        Lib.BeforeSend = nullptr;
        if (c.Stuck)
            Lib.BeforeSend = [&] {
                SetEvent(sending.Get());
                WaitForSingleObject(never.Get(), INFINITE);
            };
        tWaitObjectPtr object = tWaitObject::Create();
        ASSERT_NE(object, nullptr);
        // A separate handle keeps the thread's exit code readable after the object has closed its
        // own.
        KernelHandle thread(Duplicate(object->Thread.Get()));
        const std::vector<HANDLE> owned = {object->Thread.Get(), object->StartEvent.Get(),
                                           object->CancelEvent.Get(), object->ParkedEvent.Get()};
        KernelHandle set(NewEvent(true, true));
        if (c.Stuck) {
            const HANDLE handle = set.Get();
            ASSERT_TRUE(object->StartWait(1, &handle, -1));
            // Destruction must not begin until the thread is really stuck in SendSignal; otherwise
            // it might still end by itself.
            ASSERT_EQ(WaitForSingleObject(sending.Get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
        }
        if (c.AtUnload)
            tWaitObject::DestroyAtUnload(std::move(object));
        else
            object.reset();
        EXPECT_TRUE(EndedWithCodeZero(thread.Get()));
        // Windows can reuse a closed handle's value, so a handle opened between the destruction
        // and this loop could make a closed one look open.
        for (HANDLE handle : owned)
            EXPECT_TRUE(HandleIsClosed(handle));
    }
    Lib.BeforeSend = nullptr;
}

TEST_F(WaitObjectTest, DestroyOfNoObjectDoesNothing)
{
    tWaitObject::Destroy(nullptr);
    tWaitObject::DestroyAtUnload(nullptr);
}

}  // namespace
}  // namespace tasks::testing
