// The writer side of a port.  Windows code only.
#include "hostenv/ports/common/win32/OutputChannel.h"

#include <algorithm>
#include <vector>

namespace portdriver::win32 {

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
    ScopedLock hold(lock_);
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
            work_.Set();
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
    ScopedLock hold(lock_);
    return queue_.Size();
}

bool OutputChannel::TimedOut()
{
    ScopedLock hold(lock_);
    return timedOut_;
}

bool OutputChannel::Failed()
{
    ScopedLock hold(lock_);
    return failed_;
}

OutputState OutputChannel::State()
{
    ScopedLock hold(lock_);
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
        ScopedLock hold(lock_);
        queue_.Clear();
        timedOut_ = false;
        purge_.Set();
        changed_.WakeAll();
    }
    device_.PurgeOutput();
}

void OutputChannel::Restart()
{
    ScopedLock hold(lock_);
    timedOut_ = false;
    work_.Set();
    changed_.WakeAll();
}

void OutputChannel::Drain()
{
    ScopedLock hold(lock_);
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
        ScopedLock hold(lock_);
        stopping_ = true;
        stop_.Set();
        changed_.WakeAll();
    }
    writer_.Join();
    ScopedLock hold(lock_);
    StopOutcome outcome;
    outcome.Dropped = queue_.Size();
    outcome.UnreportedFailure = failed_ && !failureReported_;
    outcome.SystemError = failure_;
    outcome.Lost = outcome.UnreportedFailure ? lost_ : 0;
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
            ScopedLock hold(lock_);
            if (stopping_)
                return;
            if (!failed_)
                chunk = queue_.Take(buffer.data(), buffer.size());
            // A clear from now on belongs to this chunk; an older one is done with.
            if (chunk.Length != 0) {
                purge_.Reset();
                writing_ = true;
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
    ScopedLock hold(lock_);
    writing_ = false;
    queue_.Complete(chunk.Ticket, result.Bytes);
    if (result.Woken >= 0 || stopping_) {
        // Stopped or cleared: what was written is counted, the rest is not a fault of the line.
    } else if (failed_) {
        // Failed from outside while the write was under way (Fail): that failure, and what it
        // dropped, stand.
    } else if (result.Ok) {
        timedOut_ = result.TimedOut;
    } else if (result.Error == ERROR_TIMEOUT || result.Error == WAIT_TIMEOUT || result.Error == ERROR_SEM_TIMEOUT) {
        timedOut_ = true;
    } else if (result.Error != ERROR_OPERATION_ABORTED) {
        FailLocked(result.Error);
    }
    changed_.WakeAll();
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
    ScopedLock hold(lock_);
    if (failed_ || stopping_)
        return;
    FailLocked(error);
    // A write under way ends as after a clear: its completion no longer counts.
    purge_.Set();
    changed_.WakeAll();
}

bool OutputChannel::FailureReported()
{
    ScopedLock hold(lock_);
    return failed_ && failureReported_;
}

void OutputChannel::Recover()
{
    ScopedLock hold(lock_);
    while (writing_ && !stopping_)
        changed_.Wait(lock_, INFINITE);
    if (!failed_)
        return;
    failed_ = false;
    failureReported_ = false;
    failure_ = 0;
    lost_ = 0;
    timedOut_ = false;
    work_.Set();
    changed_.WakeAll();
}

}  // namespace portdriver::win32
