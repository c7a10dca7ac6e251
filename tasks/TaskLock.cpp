// The task-aware critical section: mutex mode, the independent thread's switch to it, and the
// task queue with its hand-over.
#include "tasks/TaskLock.h"

#include <algorithm>
#include <utility>

#include "diagnostics/ErrorCodes.h"
#include "diagnostics/ErrorLibrary.h"
#include "diagnostics/ErrorReporting.h"
#include "diagnostics/ErrorState.h"
#include "diagnostics/ForeignCall.h"
#include "platform/Lock.h"
#include "platform/Platform.h"
#include "platform/SpinLock.h"
#include "tasks/TaskLibrary.h"
#include "tasks/Waits.h"

namespace tasks {
namespace {

using diagnostics::FmtArgs;
using diagnostics::kLockDestroyedCode;
using diagnostics::kLockHolderEndedCode;
using diagnostics::kLockQueueOverflowCode;
using diagnostics::kLockTimeoutCode;
using diagnostics::kLockWaitingCode;
using diagnostics::PendingFault;
using diagnostics::ReportErrorFmt;

constexpr std::uint32_t kPollInterval = 50;

// What one path of EnterTaskLock came to.
enum class PathResult { Entered, Refused, GoesToMutex };

// One hand-over signal to a waiting task; false when the library cannot reach the task.  A
// second signal after a raise is harmless: the waiter takes the lock only when it really is
// entry 1, and drops the hand-over signals still pending once it has the lock.
bool SignalHandOver(std::int32_t task, PendingFault& fault)
{
    return SendSignalOnceMoreOnRaise(task, kHandOverSignal, 0, 0, fault);
}

// Signals entry 1 until one can be reached; unreachable tasks are dropped from the queue.
void HandOver(tTaskLock& lock, PendingFault& fault)
{
    for (;;) {
        std::int32_t next = 0;
        {
            platform::LockScope guard(lock.SwitchGuard);
            if (lock.Queue.Count <= 0)
                return;
            next = lock.Queue.Entry(1);
        }
        if (SignalHandOver(next, fault))
            return;
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Queue.OwnedBy(next))
            RemoveQueuedTask(lock, next);
    }
}

void DropStaleHandOvers(std::int32_t task);

// ---- Mutex mode ----
//
// Why the owner word is safe.  The lock is held exactly while Word.Holder is not 0, and only a
// compare-exchange from 0 (or from the token of a holder whose thread has ended), or a leaving
// holder handing the word over, makes a thread its holder: two threads never hold it at once.
// Every access of the word, the head state and MutexOwner is sequentially consistent (on x86 a
// locked instruction or an exchange), so each side of the hand-shake below sees the other's
// store before its own load.
//
// Nobody waits unwoken.  Only the owner of the mutex is the head and waits for the word, so
// there is at most one head, and it sleeps only after it has stored its request in Word.Head
// and then found the word still taken.  A leaving holder either hands the word over (it asked
// for that: the holder stores the head's token instead of 0 and wakes it) or stores 0 and then
// reads Word.Head: a head that asked before that store is woken, one that asks after it finds
// the word free on its second look.  Whoever clears a request (the leaver who answers it, or
// the head taking it back) does so by a compare-exchange, so each request is answered at most
// once, and a head that finds it answered as a hand-over knows the word is its own.  A wake
// that comes after the head has found its way otherwise is left over: it costs the next head
// one more look (the event is only waited for by heads, and a hand-over signal is taken as one
// only when the word really is the task's).  Every wait of the head is also limited
// (HeadCheckInterval), after which it looks at the word again.
//
// Nobody is passed over for good.  Threads may take a free word past the line (that keeps a
// busy printer busy, where waking the head would cost the system a round trip), but a task at
// the head, and a thread that has waited kHandOverAfter there, ask for the word to be handed to
// them: it is then never free between holders.  An entrant that read the word free just before
// can still take it once; then the next leave hands it over.  A task never passes a task in the
// line: while it runs no other task does, so a task that has the mutex but waits to run (to ask
// for the word) would wait for as long as tasks took the word past it, and so would the threads
// in the line behind it.
//
// Records of the holder.  Owned (a holder in its own name) and Kept (a task whose mutex a wait
// thread keeps) are written by the holder, and by a take-over only once the holder's thread has
// ended; MutexOwner is written by the thread that owns the mutex itself, cleared before it
// releases it.  Whoever gets the mutex and finds MutexOwner or Kept still set therefore knows
// that their thread ended inside the lock, and whether the word was theirs.

constexpr std::int32_t kNoRequest = 0;   // the head sleeps on no request, or there is no head
constexpr std::int32_t kWakeMe = 1;      // wake the head once the word is free
constexpr std::int32_t kHandToMe = 2;    // hand the word to the head (HeadToken)
constexpr std::int32_t kHandedOver = 3;  // done: the word is the head's

// How long a thread at the head competes for the word before it asks for the hand-over (ms).
// (How long the head sleeps between looks, and how long a thread spins before it joins the
// line, are the lock's HeadCheckInterval and SpinTurns.)  Under Wine a wait and a wake are a
// wineserver round trip each (40-50 us), on Windows a few microseconds; a print holds the lock
// for a few microseconds, so a thread that spins a little mostly finds the word free.
constexpr std::uint32_t kHandOverAfter = 1;

bool TakeFreeWord(tOwnerWord& word, std::uint32_t self)
{
    std::uint32_t free = 0;
    return word.Holder.load() == 0 && word.Holder.compare_exchange_strong(free, self);
}

// An entrant that found the word taken tries again for a little while: a print holds the lock
// for microseconds, and a sleep in the system costs more than that.  Every 64 turns it lets
// another thread run (the holder, on a machine with one processor).  Once the head has asked
// for the hand-over the word is never free between holders: spinning is in vain.  A task
// does not spin: while it runs no other task does, and a holder that is a task can only leave
// once this one waits.
bool SpinForWord(tOwnerWord& word, std::uint32_t self, unsigned turns)
{
    for (unsigned turn = 1; turn <= turns; ++turn) {
        if (word.Head.load(std::memory_order_relaxed) >= kHandToMe)
            return false;
        if (TakeFreeWord(word, self))
            return true;
        platform::CpuRelax();
        if (turn % 64 == 0)
            platform::Sleep(0);
    }
    return false;
}

// The thread (self) now holds the word in its own name.
void HoldInOwnName(tTaskLock& lock, std::uint32_t self)
{
    lock.Owned.Thread.store(self, std::memory_order_relaxed);
    lock.Owned.Recursion = 0;
    lock.Word.HolderMark.Publish(platform::CurrentThreadMark());
    ++lock.HeldLevels;
}

// The head is woken: a task by the hand-over signal, a thread by the event.
void WakeHead(tTaskLock& lock, PendingFault& fault)
{
    const std::int32_t task = lock.Word.HeadTask.load();
    if (task != 0)
        SignalHandOver(task, fault);
    else
        lock.HeadWake.Set();
}

// The holder gives the word up: to the head, when it asked for that, or free, waking a head
// that asked for that.
void ReleaseWord(tTaskLock& lock, PendingFault& fault)
{
    tOwnerWord& word = lock.Word;
    std::int32_t request = word.Head.load();
    if (request == kHandToMe && word.Head.compare_exchange_strong(request, kHandedOver)) {
        word.Holder.store(word.HeadToken.load());
        WakeHead(lock, fault);
        return;
    }
    word.Holder.store(0);
    request = word.Head.load();
    while (request == kWakeMe || request == kHandToMe) {
        if (word.Head.compare_exchange_weak(request, kNoRequest)) {
            WakeHead(lock, fault);
            return;
        }
    }
}

// What the lock records of a holder in its own name whose thread (token) has ended goes, with
// the levels it never left.
void ClearOwnedBy(tTaskLock& lock, std::uint32_t token)
{
    if (token == 0 || lock.Owned.Thread.load() != token)
        return;
    lock.HeldLevels -= lock.Owned.Recursion + 1;
    lock.Owned.Thread.store(0);
    lock.Owned.Recursion = 0;
}

// The word of a holder whose thread has ended becomes the caller's; false when the word is no
// longer that holder's.
bool TakeOverWord(tTaskLock& lock, std::uint32_t ended, std::uint32_t self)
{
    std::uint32_t expected = ended;
    if (ended == 0 || !lock.Word.Holder.compare_exchange_strong(expected, self))
        return false;
    ClearOwnedBy(lock, ended);
    return true;
}

// Run by the entrant that has just got the mutex, with the token of the thread that owned it
// before in its own name (MutexOwner, 0: none).  What the lock still records of a mutex owner
// or a kept task then belongs to a holder (or a head) whose thread ended inside the lock: a
// thread that owned the mutex itself, whose end abandoned it, or a task whose wait thread gave
// the mutex back when the task's thread ended.  The record goes, the word too when it was that
// holder's; true when there was one.  Other tasks read Kept under the guard.
bool ClearEndedMutexHolder(tTaskLock& lock, std::uint32_t endedOwner, std::uint32_t self)
{
    // A head that was handed the word and ended before it took it (a task, whose wait thread
    // then gave the mutex back) left the request answered: the word is that head's.  The
    // leaver stores the word just after it answers.
    bool found = endedOwner != 0;
    std::int32_t handed = kHandedOver;
    if (lock.Word.Head.compare_exchange_strong(handed, kNoRequest)) {
        const std::uint32_t heir = lock.Word.HeadToken.load();
        while (lock.Word.Holder.load() != heir)
            platform::Sleep(0);
        found = TakeOverWord(lock, heir, self) || found;
    }
    // A head that ended owning the mutex held no word: then the word is someone else's.
    TakeOverWord(lock, endedOwner, self);
    if (!lock.Kept.Hold)
        return found;
    tMutexHold ended;  // given back (to the spare, or destroyed) outside the guard
    std::uint32_t keptThread = 0;
    {
        platform::LockScope guard(lock.SwitchGuard);
        lock.HeldLevels -= lock.Kept.Recursion + 1;
        keptThread = lock.Kept.Thread;
        ended = lock.Kept.Take();
    }
    TakeOverWord(lock, keptThread, self);
    return true;
}

// The head of the waiting line: the entrant that owns the mutex (on its own thread, or kept by
// a wait thread: Hold) and waits for the word.  On every way out without the lock (a time-out,
// an exception) the request is taken back, a word handed over at that very moment goes on, and
// the mutex is given back.  Runs while an exception unwinds, so nothing may leave it.
class LineHead {
public:
    LineHead(tTaskLock& lock, const tLockEntrant& entrant, std::uint32_t self, tMutexHold hold)
        : Lock(lock), Entrant(entrant), Self(self), Hold(std::move(hold))
    {
    }
    ~LineHead()
    {
        if (Holding)
            return;
        if (TakeBackRequest() || Lock.Word.Holder.load() == Self) {
            PendingFault dropped;  // an exception is already on its way, or a false answer
            ReleaseWord(Lock, dropped);
        }
        GiveBackMutex();
    }
    LineHead(const LineHead&) = delete;
    LineHead& operator=(const LineHead&) = delete;

    // Waits up to timeout ms (-1 no limit) for the word; true when the caller holds it.
    // holderEnded: it was taken over from a holder whose thread had ended.
    bool AwaitWord(std::int32_t timeout, bool& holderEnded);
    // The caller holds the lock: the word, and the mutex until it leaves.
    void Commit();

private:
    // False when the head made no request or took it back; true when the word was handed
    // over meanwhile (it is the head's then, once the leaver has stored it).
    bool TakeBackRequest();
    enum class Wake { Woken, TimedOut, Failed };
    Wake Sleep(std::int32_t timeout);
    bool TakeOverEndedHolder();
    void GiveBackMutex();

    tTaskLock& Lock;
    tLockEntrant Entrant;
    std::uint32_t Self;
    tMutexHold Hold;
    bool Asked = false;
    bool Holding = false;
};

bool LineHead::TakeBackRequest()
{
    if (!Asked)
        return false;
    Asked = false;
    tOwnerWord& word = Lock.Word;
    std::int32_t request = word.Head.load();
    while (request == kWakeMe || request == kHandToMe) {
        if (word.Head.compare_exchange_weak(request, kNoRequest))
            return false;
    }
    if (request != kHandedOver)
        return false;
    while (word.Holder.load() != Self)
        platform::Sleep(0);
    word.Head.store(kNoRequest);
    return true;
}

// A thread sleeps on the event; a task waits for the hand-over signal, so other tasks run
// meanwhile.  A signal wait that fails (rather than times out) ends the head's wait.
LineHead::Wake LineHead::Sleep(std::int32_t timeout)
{
    if (!Entrant.IsTask)
        return Lock.HeadWake.Wait(timeout) ? Wake::Woken : Wake::TimedOut;
    SignalRec record{};
    if (TaskWaitSignal(kHandOverSignal, record, timeout))
        return Wake::Woken;
    return record.Word2 == 1 ? Wake::TimedOut : Wake::Failed;
}

// The word's holder has published its mark; once the system says that thread has ended, the
// word is taken over.  The mark is read whole or not at all, and the word is taken over only
// from the token the mark names, so a holder that left and a new one are never mistaken for it.
bool LineHead::TakeOverEndedHolder()
{
    platform::ThreadMark mark{};
    const std::uint32_t holder = Lock.Word.Holder.load();
    if (holder == 0 || holder == Self || !Lock.Word.HolderMark.Read(mark) || mark.Token != holder)
        return false;
    if (!platform::ThreadHasEnded(mark))
        return false;
    return TakeOverWord(Lock, holder, Self);
}

bool LineHead::AwaitWord(std::int32_t timeout, bool& holderEnded)
{
    tOwnerWord& word = Lock.Word;
    const std::uint32_t start = platform::TickCount();
    bool handOver = Entrant.IsTask;
    for (;;) {
        if (word.Holder.load() == Self || TakeFreeWord(word, Self))
            break;
        const std::uint32_t elapsed = platform::TickCount() - start;
        std::int32_t left = Lock.HeadCheckInterval;
        if (timeout >= 0) {
            if (elapsed >= static_cast<std::uint32_t>(timeout)) {
                if (!TakeOverEndedHolder())
                    return false;
                holderEnded = true;
                break;
            }
            left = std::min<std::int32_t>(left, timeout - static_cast<std::int32_t>(elapsed));
        }
        word.HeadToken.store(Self);
        word.HeadTask.store(Entrant.IsTask ? Entrant.Handle : 0);
        word.Head.store(handOver ? kHandToMe : kWakeMe);
        Asked = true;
        // The second look: a holder that left before the request was stored woke nobody.
        if (TakeFreeWord(word, Self)) {
            TakeBackRequest();
            break;
        }
        const Wake wake = Sleep(left);
        if (TakeBackRequest())
            break;
        if (wake == Wake::Failed)
            return false;
        if (wake == Wake::TimedOut && TakeOverEndedHolder()) {
            holderEnded = true;
            break;
        }
        if (platform::TickCount() - start >= kHandOverAfter)
            handOver = true;
    }
    // A hand-over signal still pending for a task that now holds the word is stale.
    if (Entrant.IsTask)
        DropStaleHandOvers(Entrant.Handle);
    return true;
}

void LineHead::Commit()
{
    Holding = true;
    if (!Hold) {
        HoldInOwnName(Lock, Self);
        return;
    }
    Lock.Word.HolderMark.Publish(platform::CurrentThreadMark());
    platform::LockScope guard(Lock.SwitchGuard);
    Lock.Kept.Keep(Entrant.Handle, Self, std::move(Hold));
    ++Lock.HeldLevels;
}

void LineHead::GiveBackMutex()
{
    if (Hold) {
        Hold.Release();
        return;
    }
    Lock.Word.MutexOwner.store(0);
    platform::ReleaseMutex(Lock.Mutex);
}

void ReportHolderEnded(const tLockEntrant& entrant)
{
    if (entrant.IsTask)
        ReportErrorFmt(kLockHolderEndedCode, diagnostics::kLockTakenOverByTaskText,
                       FmtArgs().Str(GetTaskName(entrant.Handle)).Int(entrant.Handle));
    else
        ReportErrorFmt(kLockHolderEndedCode, diagnostics::kLockTakenOverByThreadText, FmtArgs());
}

void ReportMutexTimeout() { ReportErrorFmt(kLockTimeoutCode, diagnostics::kLockTimeoutByThreadText, FmtArgs()); }

void LeaveMutex(tTaskLock& lock, const tLockEntrant& entrant, PendingFault& fault);

// The way through the line: the mutex in the entrant's turn (a task's kept by a wait thread),
// then the word.  A mutex that comes abandoned counts as entered; so does one that an ended
// holder left behind, and a word taken over from a holder whose thread ended; each is reported
// once.
// Counts a task in the line for as long as it is on its way through it.
class TaskInLine {
public:
    TaskInLine(tOwnerWord& word, bool isTask) : Word(isTask ? &word : nullptr)
    {
        if (Word != nullptr)
            ++Word->TasksInLine;
    }
    ~TaskInLine()
    {
        if (Word != nullptr)
            --Word->TasksInLine;
    }
    TaskInLine(const TaskInLine&) = delete;
    TaskInLine& operator=(const TaskInLine&) = delete;

private:
    tOwnerWord* Word;
};

bool EnterThroughLine(tTaskLock& lock, const tLockEntrant& entrant, std::uint32_t self, std::int32_t timeout)
{
    TaskInLine inLine(lock.Word, entrant.IsTask);
    const std::uint32_t start = platform::TickCount();
    platform::Handle mutex = lock.Mutex;
    tMutexHold hold;
    // An independent thread, known as one since it came in, waits once with its time-out: the
    // task-aware wait would poll first and ask the task library again, a round trip to the
    // system more.  A task's turn is kept by a wait thread even when the mutex is free: the
    // word it waits for is then held by someone who never took the mutex.
    const std::uint32_t result =
        entrant.IsTask ? WaitForMutexInTurn(mutex, timeout, hold, tTurn::KeptEvenWhenFree)
                       : platform::WaitForAny(1, &mutex, timeout < 0 ? platform::kInfinite : timeout);
    if (result == platform::kWaitTimeout)
        ReportMutexTimeout();
    if (result != platform::kWaitObject0 && result != platform::kWaitAbandoned0)
        return false;
    const std::uint32_t endedOwner = lock.Word.MutexOwner.exchange(hold ? 0 : self);
    bool holderEnded = ClearEndedMutexHolder(lock, endedOwner, self) || result == platform::kWaitAbandoned0;
    bool entered = false;
    {
        LineHead head(lock, entrant, self, std::move(hold));
        std::int32_t left = timeout;
        if (timeout >= 0) {
            const auto elapsed = static_cast<std::int32_t>(platform::TickCount() - start);
            left = elapsed >= timeout ? 0 : timeout - elapsed;
        }
        entered = head.AwaitWord(left, holderEnded);
        if (entered)
            head.Commit();
    }
    if (!entered) {
        ReportMutexTimeout();
        return false;
    }
    if (holderEnded) {
        try {
            ReportHolderEnded(entrant);
        } catch (...) {
            // The report raised: the caller leaves holding nothing of the lock.
            PendingFault dropped;
            LeaveMutex(lock, entrant, dropped);
            throw;
        }
    }
    return true;
}

// Path A: every entrant once the lock is in mutex mode.  A task that already holds the lock
// (from the queue, or through a wait thread that keeps the mutex for it) re-enters, and so does
// a thread that holds it in its own name; anyone else takes a free word with one
// compare-exchange, and otherwise joins the line (an independent thread after a short spin,
// none with time-out 0).
bool EnterMutexMode(tTaskLock& lock, const tLockEntrant& entrant, std::int32_t timeout)
{
    const std::uint32_t self = platform::CurrentThreadToken();
    if (entrant.IsTask) {
        platform::LockScope guard(lock.SwitchGuard);
        // A task that owns the queue when the switch came re-enters through the queue, or it
        // would wait for a mutex whose creator waits for the queue to empty.
        if (lock.Queue.OwnedBy(entrant.Handle)) {
            ++lock.Queue.Recursion;
            ++lock.HeldLevels;
            return true;
        }
        if (lock.Kept.KeptFor(entrant.Handle, self)) {
            ++lock.Kept.Recursion;
            ++lock.HeldLevels;
            return true;
        }
    }
    if (lock.Owned.Thread.load(std::memory_order_relaxed) == self) {
        ++lock.Owned.Recursion;
        ++lock.HeldLevels;
        return true;
    }
    // A task passes no task in the line: that one may have the mutex and wait to run while
    // this one does, and would wait so until this task waits itself.
    const bool mayPass = !entrant.IsTask || lock.Word.TasksInLine.load() == 0;
    if (mayPass && (TakeFreeWord(lock.Word, self) ||
                    (!entrant.IsTask && timeout != 0 && SpinForWord(lock.Word, self, lock.SpinTurns)))) {
        HoldInOwnName(lock, self);
        return true;
    }
    return EnterThroughLine(lock, entrant, self, timeout);
}

// Path B: an independent thread switches the lock to mutex mode and waits until the queue is
// empty, holding the word and the mutex it created.  GoesToMutex when another thread made the
// switch first.
PathResult EnterAsIndependentThread(tTaskLock& lock, std::int32_t timeout)
{
    const std::uint32_t self = platform::CurrentThreadToken();
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Mutex != nullptr)
            return PathResult::GoesToMutex;
        if (!lock.HeadWake && !lock.HeadWake.Create())
            return PathResult::Refused;
        platform::Handle mutex = platform::CreateOwnedMutex();
        if (mutex == nullptr)
            return PathResult::Refused;
        // Nobody takes the word before the lock is in mutex mode.
        lock.Word.Holder.store(self);
        lock.Word.MutexOwner.store(self);
        lock.Owned.Thread.store(self);
        lock.Owned.Recursion = 0;
        lock.Word.HolderMark.Publish(platform::CurrentThreadMark());
        lock.Mutex = mutex;
        if (lock.Queue.Count == 0) {
            ++lock.HeldLevels;
            return PathResult::Entered;
        }
    }
    auto queueEmpty = [&] {
        platform::LockScope guard(lock.SwitchGuard);
        return lock.Queue.Count == 0;
    };
    const std::uint32_t start = platform::TickCount();
    for (;;) {
        platform::Sleep(kPollInterval);
        if (queueEmpty())
            break;
        if (TimeoutElapsed(start, platform::TickCount(), timeout))
            break;
    }
    if (queueEmpty()) {
        ++lock.HeldLevels;
        return PathResult::Entered;
    }
    lock.Owned.Thread.store(0);
    lock.Word.MutexOwner.store(0);
    PendingFault dropped;  // a thread is never the head's task: nothing to raise
    ReleaseWord(lock, dropped);
    platform::ReleaseMutex(lock.Mutex);
    return PathResult::Refused;
}

// While a task waits in the queue: on every way out without the lock it leaves the queue; if
// the lock reached it at that very moment, it passes the lock on instead of stranding the
// next task.  Runs while an exception unwinds, so nothing may leave it.
class QueuedWait {
public:
    QueuedWait(tTaskLock& lock, std::int32_t task) : Lock(lock), Task(task) {}
    ~QueuedWait()
    {
        if (Outcome != Queued)
            return;
        bool wasOwner = false;
        {
            platform::LockScope guard(Lock.SwitchGuard);
            if (Lock.Queue.Count <= 0)
                return;
            wasOwner = Lock.Queue.OwnedBy(Task);
            RemoveQueuedTask(Lock, Task);
        }
        if (wasOwner) {
            Lock.Queue.Recursion = 0;
            PendingFault dropped;  // an exception is already on its way, or a false answer
            HandOver(Lock, dropped);
        }
    }
    QueuedWait(const QueuedWait&) = delete;
    QueuedWait& operator=(const QueuedWait&) = delete;

    void GotTheLock() { Outcome = Owner; }
    void NoLongerQueued() { Outcome = Dropped; }

private:
    enum State { Queued, Owner, Dropped };
    tTaskLock& Lock;
    std::int32_t Task;
    State Outcome = Queued;
};

// Waits for the hand-over.  A signal that arrives while the task is not entry 1 was meant for
// an earlier wait (a hand-over that came after that wait had timed out): the task waits on for
// the rest of its time.  ok false: the wait ended without the lock (record word 2 is 1 when
// its time ran out).
bool AwaitHandOver(tTaskLock& lock, std::int32_t task, std::int32_t timeout, SignalRec& record)
{
    const std::uint32_t start = platform::TickCount();
    std::int32_t remaining = timeout;
    for (;;) {
        record = SignalRec{};
        const bool ok = TaskWaitSignal(kHandOverSignal, record, remaining);
        if (!ok || record.Word3 != 0)
            return ok;
        {
            platform::LockScope guard(lock.SwitchGuard);
            if (lock.Queue.OwnedBy(task))
                return true;
        }
        if (timeout >= 0) {
            const auto elapsed = static_cast<std::int32_t>(platform::TickCount() - start);
            if (elapsed >= timeout) {
                record.Word2 = 1;
                return false;
            }
            remaining = timeout - elapsed;
        }
    }
}

// Hand-over signals still pending for a task that now owns the lock are stale: left in its
// mailbox, one would end the task's next wait for any printer's lock at once.
void DropStaleHandOvers(std::int32_t task)
{
    const std::int32_t filter[3] = {task, kHandOverSignal, 0};
    TaskLib().RemoveSignals(filter, static_cast<std::int32_t>(sizeof filter));
}

// Path C after the re-entry test: joins the queue and waits, inside the protocol-stack
// bracket that EnterAsTask holds.
PathResult JoinAndWait(tTaskLock& lock, std::int32_t current, std::int32_t timeout, bool first, bool reportTimeout)
{
    std::int32_t owner = 0;
    bool overflow = false;
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Mutex != nullptr)
            return PathResult::GoesToMutex;
        overflow = lock.Queue.Count >= kTaskLockQueueSize;
        if (!overflow) {
            if (first && lock.Queue.Count > 1) {
                for (std::int32_t n = lock.Queue.Count; n >= 2; --n)
                    lock.Queue.Entry(n + 1) = lock.Queue.Entry(n);
                lock.Queue.Entry(2) = current;
            } else {
                lock.Queue.Entry(lock.Queue.Count + 1) = current;
            }
            ++lock.Queue.Count;
            if (lock.Queue.Count == 1) {
                ++lock.HeldLevels;
                return PathResult::Entered;
            }
        }
        owner = lock.Queue.Entry(1);
    }
    if (overflow) {
        ReportErrorFmt(kLockQueueOverflowCode, diagnostics::kLockQueueOverflowText,
                       FmtArgs().Str(GetTaskName(owner)).Int(owner));
        return PathResult::Refused;
    }

    QueuedWait queued(lock, current);
    if (timeout == 0)
        return PathResult::Refused;
    const std::string currentName = GetTaskName(current);
    const std::string initialOwnerName = GetTaskName(owner);
    ReportErrorFmt(kLockWaitingCode, diagnostics::kLockWaitingText,
                   FmtArgs().Str(initialOwnerName).Int(owner).Str(currentName).Int(current));
    SignalRec record{};
    const bool ok = AwaitHandOver(lock, current, timeout, record);
    if (!ok && reportTimeout) {
        diagnostics::ErrLib().ClearErrorSpecials(kLockTimeoutCode);
        const std::int32_t now = lock.Queue.Entry(1);
        ReportErrorFmt(kLockTimeoutCode, diagnostics::kLockTimeoutByTaskText,
                       FmtArgs().Str(GetTaskName(now)).Int(now).Str(currentName).Int(current).Str(initialOwnerName));
        TaskLib().PrintAllStacks();
    }
    if (!ok && lock.Queue.OwnedBy(current)) {
        // The hand-over came at the last moment; its signal is still in the mailbox.
        DropStaleHandOvers(current);
        queued.GotTheLock();
        ++lock.HeldLevels;
        return PathResult::Entered;
    }
    if (record.Word3 != 0) {
        queued.NoLongerQueued();
        const std::int32_t destroyer = record.Word4;
        ReportErrorFmt(kLockDestroyedCode, diagnostics::kLockDestroyedText,
                       FmtArgs().Str(GetTaskName(destroyer)).Int(destroyer).Str(currentName).Int(current));
        if (timeout == -1)
            diagnostics::RaiseCurrentError();
        return PathResult::Refused;
    }
    if (!ok)
        return PathResult::Refused;
    DropStaleHandOvers(current);
    queued.GotTheLock();
    ++lock.HeldLevels;
    return PathResult::Entered;
}

// The queue half of a task's leave: one level, or the lock passed on.
void LeaveQueue(tTaskLock& lock, std::int32_t current, PendingFault& fault)
{
    bool handOver = false;
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (!lock.Queue.OwnedBy(current))
            return;
        --lock.HeldLevels;
        if (lock.Queue.Recursion > 0) {
            --lock.Queue.Recursion;
        } else {
            RemoveQueuedTask(lock, current);
            handOver = lock.Queue.Count > 0;
        }
    }
    // A re-entry level, a lock nobody waits for, or a task that does not hold the lock passes
    // nothing on.
    if (handOver)
        HandOver(lock, fault);
}

// Path C: a task in queue mode.  GoesToMutex when the lock switched to mutex mode before the
// task could join.
PathResult EnterAsTask(tTaskLock& lock, std::int32_t current, std::int32_t timeout, bool first, bool reportTimeout)
{
    {
        platform::LockScope guard(lock.SwitchGuard);
        if (lock.Queue.OwnedBy(current)) {
            ++lock.Queue.Recursion;
            ++lock.HeldLevels;
            return PathResult::Entered;
        }
        if (lock.Mutex != nullptr)
            return PathResult::GoesToMutex;
    }
    PathResult result = PathResult::Refused;
    try {
        diagnostics::ProtocolStackBracket bracket;
        result = JoinAndWait(lock, current, timeout, first, reportTimeout);
    } catch (...) {
        // Only the bracket's leave can raise once the lock is the task's: the lock goes on to
        // the next task before the exception continues.
        if (result == PathResult::Entered) {
            PendingFault dropped;
            LeaveQueue(lock, current, dropped);
        }
        throw;
    }
    return result;
}

// The mutex half of a leave: one level of a lock held through a mutex a wait thread keeps for
// the task, or one level of the calling thread's own holding.  The record goes before the word,
// and the word before the mutex (see "Records of the holder").
void LeaveMutex(tTaskLock& lock, const tLockEntrant& entrant, PendingFault& fault)
{
    const std::uint32_t self = platform::CurrentThreadToken();
    // A mutex is kept for a task only in mutex mode, by the task's own entry, which saw the
    // mutex made (and Mutex, once set, stays): while the lock is in queue mode nothing is kept
    // for anybody, and a task's leave needs no look under the guard.
    if (entrant.IsTask && lock.Mutex != nullptr) {
        tMutexHold released;
        {
            platform::LockScope guard(lock.SwitchGuard);
            if (lock.Kept.KeptFor(entrant.Handle, self)) {
                --lock.HeldLevels;
                if (lock.Kept.Recursion > 0) {
                    --lock.Kept.Recursion;
                    return;
                }
                released = lock.Kept.Take();
            }
        }
        if (released) {
            ReleaseWord(lock, fault);
            released.Release();
            return;
        }
    }
    if (lock.Mutex == nullptr || lock.Owned.Thread.load(std::memory_order_relaxed) != self)
        return;  // a thread that does not hold the lock gives nothing back
    --lock.HeldLevels;
    if (lock.Owned.Recursion > 0) {
        --lock.Owned.Recursion;
        return;
    }
    lock.Owned.Thread.store(0, std::memory_order_relaxed);
    const bool ownsMutex = lock.Word.MutexOwner.load() == self;
    if (ownsMutex)
        lock.Word.MutexOwner.store(0);
    ReleaseWord(lock, fault);
    if (ownsMutex)
        platform::ReleaseMutex(lock.Mutex);
}

}  // namespace

// The holder is the only writer; a reader that finds the version odd, or changed by the end of
// its reading, has read a mark under way.
void tPublishedMark::Publish(const platform::ThreadMark& mark)
{
    const std::uint32_t version = Version.load(std::memory_order_relaxed);
    Version.store(version + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    Token.store(mark.Token, std::memory_order_relaxed);
    Id.store(mark.Id, std::memory_order_relaxed);
    Started.store(mark.Started, std::memory_order_relaxed);
    Version.store(version + 2, std::memory_order_release);
}

bool tPublishedMark::Read(platform::ThreadMark& mark) const
{
    const std::uint32_t before = Version.load(std::memory_order_acquire);
    if (before % 2 != 0)
        return false;
    mark.Token = Token.load(std::memory_order_relaxed);
    mark.Id = Id.load(std::memory_order_relaxed);
    mark.Started = Started.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    return Version.load(std::memory_order_relaxed) == before;
}

tTaskLock::tTaskLock() = default;

tTaskLock::~tTaskLock()
{
    Kept.Hold.Release();
    platform::CloseMutex(Mutex);
}

tLockEntrant CurrentEntrant()
{
    tLockEntrant entrant;
    entrant.IsTask = InTrustedThread(entrant.Handle);
    return entrant;
}

bool EnterTaskLock(tTaskLock& lock, std::int32_t timeout, bool first, bool reportTimeout)
{
    return EnterTaskLockAs(lock, CurrentEntrant(), timeout, first, reportTimeout);
}

bool EnterTaskLockAs(tTaskLock& lock, const tLockEntrant& entrant, std::int32_t timeout, bool first,
                     bool reportTimeout)
{
    for (;;) {
        if (lock.Mutex != nullptr)
            return EnterMutexMode(lock, entrant, timeout);
        const PathResult result = entrant.IsTask ? EnterAsTask(lock, entrant.Handle, timeout, first, reportTimeout)
                                                 : EnterAsIndependentThread(lock, timeout);
        if (result != PathResult::GoesToMutex)
            return result == PathResult::Entered;
    }
}

void LeaveTaskLock(tTaskLock& lock)
{
    tLockEntrant entrant;
    PendingFault fault;
    fault.Run([&] { entrant = CurrentEntrant(); });
    if (fault.Raised()) {
        // Who is leaving cannot be told: only what this thread holds in its own name is given
        // back.
        LeaveMutex(lock, tLockEntrant{}, fault);
        fault.Finish();
        return;
    }
    LeaveTaskLockAs(lock, entrant);
}

void LeaveTaskLockAs(tTaskLock& lock, const tLockEntrant& entrant)
{
    PendingFault fault;
    diagnostics::ErrorStateSnapshot saved;
    fault.Run([&] { diagnostics::SaveErrorState(saved); });
    if (entrant.IsTask)
        LeaveQueue(lock, entrant.Handle, fault);
    LeaveMutex(lock, entrant, fault);
    diagnostics::RestoreErrorState(saved);
    fault.Finish();
}

void RemoveQueuedTask(tTaskLock& lock, std::int32_t task)
{
    if (lock.Queue.Count <= 0)
        return;
    bool found = false;
    for (std::int32_t n = 1; n <= lock.Queue.Count - 1; ++n) {
        if (!found && lock.Queue.Entry(n) == task)
            found = true;
        if (found)
            lock.Queue.Entry(n) = lock.Queue.Entry(n + 1);
    }
    if (found || lock.Queue.Entry(lock.Queue.Count) == task)
        --lock.Queue.Count;
}

std::string GetTaskName(std::int32_t task)
{
    TaskInfo info{};
    if (!TaskLib().ReadTaskInfo(task, info))
        return "Illegal task N " + std::to_string(task);
    if (info.Defined == 0)
        return "Undefined task N " + std::to_string(task);
    // The name field holds 87 characters at most, whatever its length byte says.
    const std::size_t length = info.Name[0] < sizeof info.Name - 1 ? info.Name[0] : sizeof info.Name - 1;
    return std::string(reinterpret_cast<const char*>(info.Name + 1), length);
}

bool TimeoutElapsed(std::uint32_t start, std::uint32_t now, std::int32_t timeout)
{
    if (timeout < 0)
        return false;
    return static_cast<std::int32_t>(now - start) > timeout;
}

TaskLockScope::TaskLockScope(tTaskLock& lock, const tLockOptions& options) : Lock(lock), Entrant(CurrentEntrant())
{
    Held = EnterTaskLockAs(Lock, Entrant, options.Timeout, options.First, options.ReportTimeout);
}

}  // namespace tasks
