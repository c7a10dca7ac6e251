// The task-aware critical section that serialises the calls on one printer.
//
// Tasks of the task library queue in the lock and wait for a hand-over signal (code 7) from the
// leaving owner, so other tasks run meanwhile.  The first independent thread that enters
// switches the lock for good to mutex mode, through which every later entrant passes; tasks
// already queued then still get and leave the lock through the queue.
//
// In mutex mode the lock belongs to whoever holds its owner word (tOwnerWord::Holder), taken
// with one interlocked compare-exchange: on a free printer an entry and a leave make no system
// call.  The operating-system mutex is the waiting line behind the word: an entrant that finds
// the word taken (an independent thread: still, after a short spin) waits for the mutex, and
// the one that owns it is the line's head, which waits for the word and is woken by the
// leaving holder (an event for a thread, the hand-over signal for a task).  The head keeps the
// mutex while it holds the lock, so the next in line waits in the system's order behind it.  A
// task that must wait has a wait thread take the mutex in its turn and keep it for the task
// until the task leaves, and the word is handed to a task at the head directly (no other
// entrant can take it between), so a task is served in its turn among busy independent
// threads; a thread at the head asks for the same hand-over once it has waited a moment, and a
// task never takes the word past a task in the line.
//
// A holder whose thread ends inside the lock costs nobody the printer.  A holder that owns the
// mutex leaves it abandoned as its thread ends, and a wait thread that keeps the mutex for a
// task gives it back once the task's thread has ended: the next entrant that gets the mutex
// finds the ended holder still recorded (a leave clears the record before it gives the mutex
// back) and takes the word over.  A holder that took the word without the mutex has published
// its thread mark beside the word: the head asks the system about that thread whenever its wait
// for the word has lasted a while (and before it gives up), and takes the word over once the
// thread has ended.  Either take-over clears what the lock still records of the ended holder
// and is reported once (code 149).  Owners are recognised by thread tokens
// (platform::CurrentThreadToken), never by thread identifiers, which the system gives to new
// threads once the old ones have ended.
//
// The queue's fields are touched by one task at a time (the task library runs one task at a
// time and switches only inside its waits); a small operating-system guard, held for a few
// instructions and never across a wait, makes the switch to mutex mode safe against a task
// joining the queue and a second independent thread at the same moment, and lets the
// independent thread read Queue.Count while it polls.
//
// Every call into the task library and the error library is guarded: should one raise a
// structured exception, the caller is out of the queue, the bracket is left, the word and the
// mutex are given back (a wait thread gives back the one it keeps), and the exception continues
// unchanged.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/Lock.h"
#include "platform/Threads.h"
#include "tasks/WakeEvent.h"
#include "tasks/WinWait.h"

namespace tasks {

constexpr std::int32_t kTaskLockQueueSize = 640;

// Queue mode: the tasks in the lock, entry 1 the owner, and the owner's re-entries.
struct tTaskQueue {
    std::int32_t Count = 0;      // tasks in Entries: the owner plus the waiting ones
    std::int32_t Recursion = 0;  // re-entries of the owner not yet left
    std::array<std::int32_t, kTaskLockQueueSize> Entries{};  // Entries[0] is entry 1, the owner

    // Entry n (1-based).
    std::int32_t& Entry(std::int32_t n) { return Entries[static_cast<std::size_t>(n - 1)]; }
    bool OwnedBy(std::int32_t task) const { return Count > 0 && Entries[0] == task; }
};

// Mutex mode: the mutex that a wait thread keeps for a task (Task 0: none), the token of the
// task's thread, the task's re-entries, and the wait thread's hold.
struct tKeptMutex {
    std::int32_t Task = 0;
    std::uint32_t Thread = 0;
    std::int32_t Recursion = 0;
    tMutexHold Hold;

    // Whether the mutex is kept for this task on this thread.
    bool KeptFor(std::int32_t task, std::uint32_t thread) const { return Hold && Task == task && Thread == thread; }
    // Records the hold of a wait thread that has just taken the mutex for the task.
    void Keep(std::int32_t task, std::uint32_t thread, tMutexHold hold)
    {
        Task = task;
        Thread = thread;
        Recursion = 0;
        Hold = std::move(hold);
    }
    // The hold, taken out of a record that is empty afterwards.
    tMutexHold Take()
    {
        Task = 0;
        Thread = 0;
        Recursion = 0;
        return std::move(Hold);
    }
};

// Mutex mode: the thread (its token) that holds the lock in its own name, through the word
// alone or with the mutex it owns (0: none), and its re-entries, which neither take the word
// again nor release it.
struct tOwnedMutex {
    std::atomic<std::uint32_t> Thread{0};
    std::int32_t Recursion = 0;
};

// A thread mark published by the word's holder for the line's head, which asks the system
// whether that thread has ended.  One writer at a time (the holder); a reader gets a mark whose
// fields all come from one publication, or false.
class tPublishedMark {
public:
    void Publish(const platform::ThreadMark& mark);
    bool Read(platform::ThreadMark& mark) const;

private:
    std::atomic<std::uint32_t> Version{0};  // odd while a publication is under way
    std::atomic<std::uint32_t> Token{0};
    std::atomic<std::uint32_t> Id{0};
    std::atomic<std::uint32_t> Started{0};
};

// Mutex mode: the owner word and the state of the waiting line's head.
struct tOwnerWord {
    std::atomic<std::uint32_t> Holder{0};      // thread token of the lock's holder; 0: free
    std::atomic<std::int32_t> Head{0};         // what the head asks of the leaving holder (TaskLock.cpp)
    std::atomic<std::uint32_t> HeadToken{0};   // the head's thread token, to hand the word to
    std::atomic<std::int32_t> HeadTask{0};     // the head's task, signalled; 0: a thread, woken by HeadWake
    std::atomic<std::uint32_t> MutexOwner{0};  // token of the thread that owns the mutex itself; 0: none
    std::atomic<std::int32_t> TasksInLine{0};  // tasks on their way through the line
    tPublishedMark HolderMark;                 // the holder's thread mark
};

struct tTaskLock {
    tTaskLock();
    ~tTaskLock();  // closes the mutex: it lives as long as the object that holds the lock
    tTaskLock(const tTaskLock&) = delete;
    tTaskLock& operator=(const tTaskLock&) = delete;

    tTaskQueue Queue;
    platform::Handle Mutex = nullptr;  // set once by the first independent thread; never cleared
    // Written only by the lock's holder (for Kept: that task, or the next one to get the mutex
    // once the task's thread has ended, under SwitchGuard; for Owned: the thread, or whoever
    // takes the word over once the thread has ended).
    tKeptMutex Kept;
    tOwnedMutex Owned;
    tOwnerWord Word;
    tWakeEvent HeadWake;  // made with Mutex
    // How long the line's head sleeps (ms) before it looks at the word again and asks whether
    // the holder's thread has ended.  Tests lengthen it, so that only a wake ends the sleep.
    std::int32_t HeadCheckInterval = 50;
    // How many turns an independent thread spins for a taken word before it joins the line.
    // Tests set 0, so that every waiter goes to the line.
    unsigned SpinTurns = 2048;

    // Levels entered and not yet left, over both modes (for diagnostics and tests).
    std::atomic<int> HeldLevels{0};

    platform::Lock SwitchGuard;  // see above
};

// Who enters or leaves the lock: a task (Handle its task handle) or an independent thread.
struct tLockEntrant {
    bool IsTask = false;
    std::int32_t Handle = 0;
};

// The calling thread as the task library sees it.
tLockEntrant CurrentEntrant();

// Enters the lock.  timeout in ms (-1 no limit, 0 no wait); first puts a waiting task at the
// head of the waiting line; reportTimeout reports a failed queue wait as 137 with all task
// stacks.  True when the caller now holds the lock (in mutex mode also when the mutex came to
// it abandoned, or from a task whose thread had ended in the lock: reported as 149).  May
// raise a report of the error library, or let a structured exception of a host library
// continue; either way the caller holds nothing of the lock afterwards.
bool EnterTaskLock(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout);
bool EnterTaskLockAs(tTaskLock& lock, const tLockEntrant& entrant, std::int32_t timeout, bool first,
                     bool reportTimeout);

// Gives up one level; the last level of a task hands the lock to the next waiting task.  A
// leave by a task that does not hold the lock changes nothing.  Reports nothing and leaves the
// error library's current error as it found it.  Everything is released even when a host
// library raises on the way; that structured exception continues afterwards, unless another
// exception is already unwinding.
void LeaveTaskLock(tTaskLock& lock);
void LeaveTaskLockAs(tTaskLock& lock, const tLockEntrant& entrant);

// Takes the first occurrence of task out of the queue.
void RemoveQueuedTask(tTaskLock& lock, std::int32_t task);

// The task's name for messages.
std::string GetTaskName(std::int32_t task);

// True when more than timeout ms lie between start and now (32-bit wrap-around); never for a
// negative timeout.
bool TimeoutElapsed(std::uint32_t start, std::uint32_t now, std::int32_t timeout);

// How a scope enters the lock.
struct tLockOptions {
    std::int32_t Timeout = platform::kInfinite;
    bool First = false;
    bool ReportTimeout = true;
};

// The way every entry point holds a printer's lock: no time limit, in its turn, a failed wait
// reported.
constexpr tLockOptions kWaitInTurn{};

// Holds the lock for a scope: entered on construction (the result is not examined), left on
// destruction by the same entrant, found once, so the leave needs no question to the task
// library.
class TaskLockScope {
public:
    TaskLockScope(tTaskLock& lock, const tLockOptions& options);
    ~TaskLockScope() noexcept(false) { LeaveTaskLockAs(Lock, Entrant); }
    TaskLockScope(const TaskLockScope&) = delete;
    TaskLockScope& operator=(const TaskLockScope&) = delete;

    bool Entered() const { return Held; }

private:
    tTaskLock& Lock;
    tLockEntrant Entrant;
    bool Held = false;
};

}  // namespace tasks
