// The writer side of a port.  Windows code only.
#include "hostenv/ports/common/win32/OutputChannel.h"

#include <algorithm>
#include <vector>

namespace portdriver::win32 {

namespace {

// How long the send at process exit gives a writer thread that the exit has not ended yet.
constexpr DWORD kExitWriterEndMs = 500;

bool IsTimeoutError(DWORD error) noexcept
{
    return error == ERROR_TIMEOUT || error == WAIT_TIMEOUT || error == ERROR_SEM_TIMEOUT;
}

// Holds a critical section that was free, for a scope.
class TriedLock {
public:
    explicit TriedLock(CriticalSection& section) noexcept : section_(section), held_(section.TryEnter()) {}
    ~TriedLock()
    {
        if (held_)
            section_.Leave();
    }
    TriedLock(const TriedLock&) = delete;
    TriedLock& operator=(const TriedLock&) = delete;
    bool Held() const noexcept { return held_; }

private:
    CriticalSection& section_;
    bool held_;
};

}  // namespace

OutputChannel::OutputChannel(OutputDevice& device, const WriteTiming& timing)
    : device_(device), timing_(timing), queue_(kCapacity)
{
}

bool OutputChannel::Valid() const noexcept
{
    return work_.Valid() && purge_.Valid() && stop_.Valid();
}

bool OutputChannel::Start(std::shared_ptr<void> keepAlive)
{
    return writer_.Start([this, keepAlive = std::move(keepAlive)] { RunWriter(); });
}

QueueOutcome OutputChannel::Queue(const std::uint8_t* data, std::size_t length)
{
    QueueOutcome outcome;
    HeldSection hold(lock_);
    // The wait for room is measured from the last time the queue took bytes: a long Print goes
    // on as long as the line keeps moving.
    DWORD start = GetTickCount();
    while (length != 0) {
        if (failed_ || stopping_) {
            outcome.What = QueueOutcome::Kind::Failed;
            outcome.SystemError = failed_ ? failure_ : ERROR_OPERATION_ABORTED;
            outcome.NotSent = length;
            if (failed_ && !failureReported_) {
                outcome.Lost = lost_;
                failureReported_ = true;
            }
            return outcome;
        }
        const std::size_t taken = queue_.Append(data, length);
        data += taken;
        length -= taken;
        if (taken != 0) {
            WakeWriter();
            start = GetTickCount();
        }
        if (length == 0)
            break;
        const DWORD waited = GetTickCount() - start;
        if (waited >= timing_.TimeoutConstantMs ||
            (!changed_.Wait(lock_, timing_.TimeoutConstantMs - waited) && queue_.Space() == 0)) {
            outcome.What = QueueOutcome::Kind::QueueFull;
            outcome.NotSent = length;
            return outcome;
        }
    }
    return outcome;
}

std::size_t OutputChannel::Pending()
{
    HeldSection hold(lock_);
    return queue_.Size();
}

bool OutputChannel::TimedOut()
{
    HeldSection hold(lock_);
    return timedOut_;
}

bool OutputChannel::Failed()
{
    HeldSection hold(lock_);
    return failed_;
}

OutputState OutputChannel::State()
{
    HeldSection hold(lock_);
    OutputState state;
    state.Pending = queue_.Size();
    state.TimedOut = timedOut_;
    state.Failed = failed_;
    state.Failure = failure_;
    return state;
}

void OutputChannel::Clear()
{
    {
        HeldSection hold(lock_);
        queue_.Clear();
        timedOut_ = false;
        SetPurge();
        changed_.WakeAll();
    }
    device_.PurgeOutput();
}

void OutputChannel::Restart()
{
    HeldSection hold(lock_);
    timedOut_ = false;
    WakeWriter();
    changed_.WakeAll();
}

void OutputChannel::Drain()
{
    HeldSection hold(lock_);
    // A timed-out write does not end the wait: the writer tries again, and the far end may read
    // again.  What ends it is a whole write time-out in which nothing went out.
    const DWORD limit = timing_.ChunkTimeoutMs();
    std::size_t pending = queue_.Size();
    DWORD lastProgress = GetTickCount();
    while (pending != 0 && !failed_ && !stopping_) {
        const DWORD since = GetTickCount() - lastProgress;
        if (since >= limit)
            break;
        changed_.Wait(lock_, limit - since);
        const std::size_t now = queue_.Size();
        if (now < pending)
            lastProgress = GetTickCount();
        pending = now;
    }
}

StopOutcome OutputChannel::Stop()
{
    {
        HeldSection hold(lock_);
        stopping_ = true;
        stop_.Set();
        changed_.WakeAll();
    }
    writer_.Join();
    HeldSection hold(lock_);
    StopOutcome outcome;
    outcome.Dropped = queue_.Size();
    outcome.UnreportedFailure = failed_ && !failureReported_;
    outcome.SystemError = failure_;
    outcome.Lost = outcome.UnreportedFailure ? lost_ : 0;
    return outcome;
}

ExitOutcome OutputChannel::SendAtExit() noexcept
{
    ExitOutcome outcome;
    if (!writer_.EndedWithin(kExitWriterEndMs))
        return outcome;
    // The writer, busy when the exit came, may have been ended holding the lock; its steps
    // under it leave the queue whole between system calls (a chunk taken and not yet marked as
    // being written is taken again; a completion made twice counts once), so the queue is used
    // then as well.  A lock that another thread held is left alone: that thread may have been
    // ended in the middle of changing the queue.
    const TriedLock hold(lock_);
    if (!hold.Held() && !writer_.Owns(lock_))
        return outcome;
    if (writing_) {
        // The writer was ended during a write: what the device took of its chunk leaves the
        // queue, the rest goes out below.
        queue_.Complete(writingChunk_.Ticket, device_.ChunkTakenAtExit(static_cast<DWORD>(writingChunk_.Length)));
        writing_ = false;
    }
    outcome.Reached = true;
    const DWORD limit = timing_.ChunkTimeoutMs();
    DWORD lastProgress = GetTickCount();
    while (!failed_ && queue_.Size() != 0) {
        const std::uint8_t* data = nullptr;
        const OutputQueue::Chunk chunk = queue_.TakeInPlace(data, timing_.ChunkBytes);
        const OutputDevice::Result result = device_.WriteAtExit(data, static_cast<DWORD>(chunk.Length));
        queue_.Complete(chunk.Ticket, result.Bytes);
        outcome.Sent += result.Bytes;
        if (result.Bytes != 0)
            lastProgress = GetTickCount();
        if (!result.Ok && !IsTimeoutError(result.Error))
            break;
        if (result.Bytes == 0 && GetTickCount() - lastProgress >= limit)
            break;
    }
    outcome.Left = queue_.Size();
    return outcome;
}

void OutputChannel::RunWriter()
{
    std::vector<std::uint8_t> buffer(timing_.ChunkBytes);
    const HANDLE idle[] = {stop_.Get(), work_.Get()};
    const HANDLE wake[] = {stop_.Get(), purge_.Get()};
    for (;;) {
        OutputQueue::Chunk chunk;
        {
            HeldSection hold(lock_);
            if (stopping_)
                return;
            if (!failed_)
                chunk = queue_.Take(buffer.data(), buffer.size());
            // A clear from now on belongs to this chunk; an older one is done with.
            if (chunk.Length != 0) {
                // The device forgets the last chunk's write before this one counts as being
                // written, so that at process exit it never tells of the wrong one.
                device_.ChunkStarting();
                writingChunk_ = chunk;
                writing_ = true;
                if (purgeSet_) {
                    purge_.Reset();
                    purgeSet_ = false;
                }
            } else {
                // Told by the next Queue, Restart or Recover, which set work_ for it.
                writerIdle_ = true;
            }
        }
        if (chunk.Length == 0) {
            WaitForMultipleObjects(2, idle, FALSE, INFINITE);
            continue;
        }
        const OutputDevice::Result result =
            device_.Write(buffer.data(), static_cast<DWORD>(chunk.Length), wake, 2);
        Finish(chunk, result);
    }
}

void OutputChannel::Finish(const OutputQueue::Chunk& chunk, const OutputDevice::Result& result)
{
    HeldSection hold(lock_);
    writing_ = false;
    queue_.Complete(chunk.Ticket, result.Bytes);
    if (result.Woken >= 0 || stopping_) {
        // Stopped or cleared: what was written is counted, the rest is not a fault of the line.
    } else if (failed_) {
        // Failed from outside while the write was under way (Fail): that failure, and what it
        // dropped, stand.
    } else if (result.Ok) {
        timedOut_ = result.TimedOut;
    } else if (IsTimeoutError(result.Error)) {
        timedOut_ = true;
    } else if (result.Error != ERROR_OPERATION_ABORTED) {
        FailLocked(result.Error);
    }
    changed_.WakeAll();
}

void OutputChannel::WakeWriter() noexcept
{
    if (writerIdle_) {
        writerIdle_ = false;
        work_.Set();
    }
}

void OutputChannel::SetPurge() noexcept
{
    if (!purgeSet_) {
        purgeSet_ = true;
        purge_.Set();
    }
}

void OutputChannel::FailLocked(DWORD error)
{
    failed_ = true;
    failureReported_ = false;
    failure_ = error;
    lost_ = queue_.Clear();
}

void OutputChannel::Fail(DWORD error)
{
    HeldSection hold(lock_);
    if (failed_ || stopping_)
        return;
    FailLocked(error);
    // A write under way ends as after a clear: its completion no longer counts.
    SetPurge();
    changed_.WakeAll();
}

bool OutputChannel::FailureReported()
{
    HeldSection hold(lock_);
    return failed_ && failureReported_;
}

void OutputChannel::Recover()
{
    HeldSection hold(lock_);
    while (writing_ && !stopping_)
        changed_.Wait(lock_, INFINITE);
    if (!failed_)
        return;
    failed_ = false;
    failureReported_ = false;
    failure_ = 0;
    lost_ = 0;
    timedOut_ = false;
    WakeWriter();
    changed_.WakeAll();
}

}  // namespace portdriver::win32
